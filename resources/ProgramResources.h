#pragma once
// Registers the program's resource tables (strings, menu, accelerators, toolbars, dialog layouts
// and pictures) with the framework. Call once the widgets application exists: the pictures are
// drawn at registration.
void RegisterProgramResources();
