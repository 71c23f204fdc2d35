// Script face of the camera fitter. Object setters clear their member for a
// missing argument or one of another class (the latter reported as a bad
// cast).
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-render/RUDOCameraFitter2D.h"

RUDO_LUA_FACE(RUDOCameraFitter2D) {
    using F = RUDOCameraFitter2D;
    face.Constants({
        {"FITTING_MODE_SEEK_LOC", F::FITTING_MODE_SEEK_LOC},
        {"FITTING_MODE_SEEK_SCALE", F::FITTING_MODE_SEEK_SCALE},
        {"FITTING_MODE_APPLY_ANCHORS", F::FITTING_MODE_APPLY_ANCHORS},
        {"FITTING_MODE_APPLY_BOUNDS", F::FITTING_MODE_APPLY_BOUNDS},
        {"FITTING_MODE_DEFAULT", F::FITTING_MODE_DEFAULT},
        {"FITTING_MODE_TRACK_NODE", F::FITTING_MODE_TRACK_NODE},
        {"FITTING_MODE_MASK", F::FITTING_MODE_MASK},
    });
    face.Methods({
        {"clearAnchors", "U", [](F& self, RUDOLuaCall&) { self.Clear(); }},
        {"clearFitMode", "U*",
         [](F& self, RUDOLuaCall& call) {
             uint32_t mode;
             if (call.NextCount(mode, F::FITTING_MODE_MASK, "mode", F::FITTING_MODE_MASK)) self.mFitMode &= ~mode;
         }},
        {"getFitDistance", "U", [](F& self, RUDOLuaCall& call) { call.Return(self.GetFitDistance()); }},
        {"getFitLoc", "U", [](F& self, RUDOLuaCall& call) { call.Return(self.mFitLoc.x, self.mFitLoc.y); }},
        {"getFitMode", "U", [](F& self, RUDOLuaCall& call) { call.Return(self.mFitMode); }},
        {"getFitScale", "U", [](F& self, RUDOLuaCall& call) { call.Return(self.mFitScale); }},
        {"getTargetLoc", "U", [](F& self, RUDOLuaCall& call) { call.Return(self.mTargetLoc.x, self.mTargetLoc.y); }},
        {"getTargetScale", "U", [](F& self, RUDOLuaCall& call) { call.Return(self.mTargetScale); }},
        {"insertAnchor", "UU",
         [](F& self, RUDOLuaCall& call) { self.AddAnchor(call.NextObject<RUDOCameraAnchor2D>()); }},
        {"removeAnchor", "UU",
         [](F& self, RUDOLuaCall& call) { self.RemoveAnchor(call.NextObject<RUDOCameraAnchor2D>()); }},
        {"setBounds", "U****",
         [](F& self, RUDOLuaCall& call) {
             // The four numbers are checked whatever the type-checking switch says.
             if (!call.CheckParams(call.Position(), "NNNN", true)) {
                 self.ClearBounds();
                 return;
             }
             const float x0 = call.Next(0.0f), y0 = call.Next(0.0f), x1 = call.Next(0.0f), y1 = call.Next(0.0f);
             JBMetaRect<float> bounds;
             bounds.Init(x0, y0, x1, y1);
             self.SetBounds(bounds);
         }},
        {"setCamera", "U*",
         [](F& self, RUDOLuaCall& call) { self.mCamera.Set(&self, call.NextObject<RUDOTransform>()); }},
        {"setDamper", "U*", [](F& self, RUDOLuaCall& call) { self.mDamper = call.Next(0.0f); }},
        {"setFitLoc", "U***",
         [](F& self, RUDOLuaCall& call) {
             const float x = call.Next(0.0f), y = call.Next(0.0f);
             const bool snap = call.Next(false);
             self.mFitLoc.x = x;
             self.mFitLoc.y = y;
             self.mFitMode &= ~F::FITTING_MODE_APPLY_ANCHORS;
             self.UpdateTarget();
             if (RUDOTransform* camera = self.mCamera.Get(); camera && snap) {
                 camera->SetLoc(self.mTargetLoc.x, self.mTargetLoc.y, self.mTargetLoc.z);
                 camera->ScheduleUpdate();
             }
         }},
        {"setFitMode", "U*",
         [](F& self, RUDOLuaCall& call) {
             uint32_t mode;
             if (call.NextCount(mode, F::FITTING_MODE_MASK, "mode", F::FITTING_MODE_DEFAULT)) self.mFitMode |= mode;
         }},
        {"setFitScale", "U**",
         [](F& self, RUDOLuaCall& call) {
             self.mFitScale = call.Next(1.0f);
             const bool snap = call.Next(false);
             self.mFitMode &= ~F::FITTING_MODE_APPLY_ANCHORS;
             self.UpdateTarget();
             if (RUDOTransform* camera = self.mCamera.Get(); camera && snap) self.SnapToTargetScale(*camera);
         }},
        {"setMin", "U*", [](F& self, RUDOLuaCall& call) { self.mMinSize = call.Next(0.0f); }},
        {"setViewport", "U*",
         [](F& self, RUDOLuaCall& call) { self.mViewport.Set(&self, call.NextObject<RUDOViewport>()); }},
        {"snapToTarget", "U*",
         [](F& self, RUDOLuaCall& call) {
             RUDOTransform* transform = call.NextObject<RUDOTransform>();
             if (!transform) transform = self.mCamera.Get();
             if (transform) self.SnapToTarget(*transform);
         }},
        {"startTrackingNode", "UU",
         [](F& self, RUDOLuaCall& call) { self.StartTrackingNode(call.NextObject<RUDOTransform>()); }},
        {"stopTrackingNode", "U", [](F& self, RUDOLuaCall&) { self.StopTrackingNode(); }},
    });
}
