// The image module's part of context initialisation: the image format
// plug-ins of the current context and the image classes scripts see.
#pragma once

// The engine's image module in a new context: "jpg", "png" and "webp", in
// that order, into the context's image format manager.
void RUDOImageInstallEngineFormats();

// Everything the image classes need in a context of their own (the area's
// tests and benches): the engine's formats, "hmg", and the Lua classes. The
// host instead publishes the classes through its module lists and the game
// module installs "hmg".
void RUDOImageInitContext();
