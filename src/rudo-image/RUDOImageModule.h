// The image module's part of context initialisation: the image format
// plug-ins of the current context and the image classes scripts see.
#pragma once

// Installs "png", "jpg", "webp" and "hmg" and registers the Lua classes.
void RUDOImageInitContext();
