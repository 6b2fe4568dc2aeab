#pragma once

class IConfigManager;
class IGeneralConfig;

// The configuration the windows read and write. Windows take it on every use and
// never keep the pointers: start-up installs the module root's configuration
// manager, a test its own. GUI thread only.

// manager: not owned; null removes it.
void SetConfigManager(IConfigManager* manager);
// Null until a manager is installed.
IConfigManager* GetConfigManager();
// The installed manager's general configuration; null when there is none.
IGeneralConfig* GetGeneralConfig();
