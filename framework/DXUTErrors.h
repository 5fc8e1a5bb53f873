// The framework's failures: each failure code ends the program with its exit code and the message
// the user sees (none for codes 0, 1 and 11).
#pragma once
#include "gfx/D3DTypes.h"

// Exit code of a normal end on the reference device.
constexpr int DXUT_EXIT_REFERENCE_DEVICE = 11;

// 2 to 10 for the framework's failure codes, 1 for every other failure, 0 for success codes.
int DXUTExitCodeForError(HRESULT hr);
// The message for a failure code, or null when the failure shows none.
const char* DXUTErrorMessage(HRESULT hr);
// What a handler's failure becomes: media-not-found stays itself, others become the given code.
HRESULT DXUTHandlerFailure(HRESULT handlerResult, HRESULT otherwise);

// The warning shown the first time the reference device is chosen.
extern const char* const DXUTSwitchingToREFWarningText;
