// The material-level script methods of a batch, shared by the batch's face
// and by the batch holder's (which first finds or makes its batch). Each
// reads from the call's next argument: an optional 1-based material index
// first, then the values, by the rules in RUDOMaterialBatchLua.cpp.
#pragma once

class RUDOLuaCall;
class RUDOMaterialBatch;

namespace RUDOMaterialBatchLua {
using Body = void (*)(RUDOMaterialBatch& batch, RUDOLuaCall& call);

// Getters: material index (1) wrapping around the array; nothing without
// materials (nil from getLight and getTexture).
void GetBlendMode(RUDOMaterialBatch& batch, RUDOLuaCall& call);
void GetColorMask(RUDOMaterialBatch& batch, RUDOLuaCall& call);
void GetCullMode(RUDOMaterialBatch& batch, RUDOLuaCall& call);
void GetDepthMask(RUDOMaterialBatch& batch, RUDOLuaCall& call);
void GetDepthTest(RUDOMaterialBatch& batch, RUDOLuaCall& call);
void GetDrawEnabled(RUDOMaterialBatch& batch, RUDOLuaCall& call);
void GetShader(RUDOMaterialBatch& batch, RUDOLuaCall& call);
void GetStencilMode(RUDOMaterialBatch& batch, RUDOLuaCall& call);
void GetLight(RUDOMaterialBatch& batch, RUDOLuaCall& call);
void GetTexture(RUDOMaterialBatch& batch, RUDOLuaCall& call);
// Setters: the array grows to the index a value is stored at.
void ReserveMaterials(RUDOMaterialBatch& batch, RUDOLuaCall& call);
void SetIndexBatchSize(RUDOMaterialBatch& batch, RUDOLuaCall& call);
void SetBlendMode(RUDOMaterialBatch& batch, RUDOLuaCall& call);
void SetColorMask(RUDOMaterialBatch& batch, RUDOLuaCall& call);
void SetCullMode(RUDOMaterialBatch& batch, RUDOLuaCall& call);
void SetDepthMask(RUDOMaterialBatch& batch, RUDOLuaCall& call);
void SetDepthTest(RUDOMaterialBatch& batch, RUDOLuaCall& call);
void SetDrawEnabled(RUDOMaterialBatch& batch, RUDOLuaCall& call);
void SetShader(RUDOMaterialBatch& batch, RUDOLuaCall& call);
void SetStencilMode(RUDOMaterialBatch& batch, RUDOLuaCall& call);
void SetLight(RUDOMaterialBatch& batch, RUDOLuaCall& call);
void SetTexture(RUDOMaterialBatch& batch, RUDOLuaCall& call);
}  // namespace RUDOMaterialBatchLua
