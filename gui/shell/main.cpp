#include "gui/shell/TarvineApp.h"

wxIMPLEMENT_APP(TarvineApp);
