#pragma once

// Installs the makers of the plug-in object: the tray makes a Quennel
// through the first when the followed account attaches, DllInitSkypeTarnet
// the messenger-host object through the second. Each plug-in object drives
// the history window through a port of its own.
void InstallPluginObject();
