#pragma once

// Registers the views of every view folder with the program's view registry
// (ViewRegistry::Instance()), once per process: start-up calls it before the
// first page is built; later calls change nothing. GUI thread.
void RegisterViewFolders();
