#pragma once

// How a list or grid over live figures is told that the values it shows changed:
// each refresh tick, after the rows were read again. A plain Refresh is not enough
// for every control (a native data view under GTK paints its cells again only when
// its model says they changed), so every live list and grid of the kit implements
// this, and views call it instead of repainting themselves. GUI thread only.

class ShownValues {
public:
    // The rows on screen are painted again from the model's current values; rows
    // scrolled out of view are read when they are scrolled in. Cheap at any row
    // count: only the shown rows are touched.
    virtual void ShownValuesChanged() = 0;

protected:
    ~ShownValues() = default;
};
