#pragma once

// The graph views of the overview folder: the "Graphs" page of the monitor and
// trace-file pages, and the graph manager behind the dialog seam. Called from the
// folder's registration (RegisterOverviewViews).

class ViewRegistry;

void RegisterGraphViews(ViewRegistry& registry);
