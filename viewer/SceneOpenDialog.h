// The open-file dialog of the load button: one filter pair for Maya ASCII files, the custom filter and
// the file name kept between openings, names of missing files refused.
#pragma once
#include <string>

#include "viewer/ViewerApp.h"

// True with the chosen file's whole path (state->fileName receives its name without the folder),
// false when the user cancelled or the dialog failed. The current directory is not changed.
bool ShowSceneOpenDialog(OpenFileDialogState* state, std::u16string* path);
