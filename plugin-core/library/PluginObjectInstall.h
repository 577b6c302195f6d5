#pragma once

// Installs the makers of the plug-in object: the tray makes a Quennel
// through the first when the followed account attaches, DllInitSkypeTarnet
// the messenger-host object through the second. Until the history window
// exists, the plug-in object's window calls go to a tracing stand-in.
void InstallPluginObject();
