#pragma once
#include "SkypeTarnet.h"

// The plug-in object as a messenger that hosts the plug-in itself makes it
// (DllInitSkypeTarnet). It has no account object, so it only says so when
// made; Open and ShowSettingsDlg do nothing, and Finalize shuts it down and
// lets go of the host's reference. Answers the object with two references:
// its own, given up by Finalize, and the caller's.
ISkypeTarnet* MakeMessengerHostObject(BSTR hostName, void* hostInterface, BSTR secondString);
