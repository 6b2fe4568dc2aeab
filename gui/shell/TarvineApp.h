#pragma once

#include <wx/app.h>

// The program object: starts the windows and ends them in order.
class TarvineApp : public wxApp {
public:
    bool OnInit() override;
    int OnExit() override;
};

wxDECLARE_APP(TarvineApp);
