// Script face of the camera fitter. Object setters clear their member for a
// missing argument or one of another class (the latter reported as a bad
// cast).
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-render/RUDOCameraFitter2D.h"

/// local camera = RUDOCamera.new()         -- layer:setCamera(camera)
/// local viewport = RUDOViewport.new()     -- the layer's
/// viewport:setSize(256, 256); viewport:setScale(256, 256)
/// local fitter = RUDOCameraFitter2D.new()
/// fitter:setCamera(camera); fitter:setViewport(viewport)
/// fitter:insertAnchor(RUDOCameraAnchor2D.new())   -- what to keep in view
/// fitter:start()                          -- an action: moves the camera as it runs
RUDO_LUA_FACE(RUDOCameraFitter2D) {
    using F = RUDOCameraFitter2D;
    face.Constants({
        /// Fit mode bit asking to move the camera's location (every update moves location and scale whatever this bit says).
        {"FITTING_MODE_SEEK_LOC", F::FITTING_MODE_SEEK_LOC},
        /// Fit mode bit asking to change the camera's scale (every update moves location and scale whatever this bit says).
        {"FITTING_MODE_SEEK_SCALE", F::FITTING_MODE_SEEK_SCALE},
        /// Fit mode bit: the fit location and scale come from the anchors (all of them in view); setFitLoc and setFitScale clear it.
        {"FITTING_MODE_APPLY_ANCHORS", F::FITTING_MODE_APPLY_ANCHORS},
        /// Fit mode bit: the view is kept inside the rectangle given to setBounds.
        {"FITTING_MODE_APPLY_BOUNDS", F::FITTING_MODE_APPLY_BOUNDS},
        /// The fit mode a new fitter has: SEEK_LOC + SEEK_SCALE + APPLY_ANCHORS (7).
        {"FITTING_MODE_DEFAULT", F::FITTING_MODE_DEFAULT},
        /// Fit mode bit: the fit location follows the node given to startTrackingNode.
        {"FITTING_MODE_TRACK_NODE", F::FITTING_MODE_TRACK_NODE},
        /// All fit mode bits (255): clearFitMode's default.
        {"FITTING_MODE_MASK", F::FITTING_MODE_MASK},
    });
    face.Methods({
        /// () -> nothing
        /// Removes every anchor and also lets go of the camera and the viewport, so set both again before fitting anew.
        {"clearAnchors", "U", [](F& self, RUDOLuaCall&) { self.Clear(); }},
        /// (bits: integer = FITTING_MODE_MASK) -> nothing
        /// Clears these fit mode bits (all of them by default); a value outside 0..255 is refused with a report and changes nothing.
        {"clearFitMode", "U*",
         [](F& self, RUDOLuaCall& call) {
             uint32_t mode;
             if (call.NextCount(mode, F::FITTING_MODE_MASK, "mode", F::FITTING_MODE_MASK)) self.mFitMode &= ~mode;
         }},
        /// () -> distance: number
        /// How far the camera still is from its target, counting the location's x and y and the scale as one 3D point; 0 without a camera.
        {"getFitDistance", "U", [](F& self, RUDOLuaCall& call) { call.Return(self.GetFitDistance()); }},
        /// () -> x, y: number [world units]
        /// The location the anchors, the tracked node or setFitLoc ask for, before the bounds are applied.
        {"getFitLoc", "U", [](F& self, RUDOLuaCall& call) { call.Return(self.mFitLoc.x, self.mFitLoc.y); }},
        /// () -> bits: integer
        /// The fit mode bits (FITTING_MODE_*).
        {"getFitMode", "U", [](F& self, RUDOLuaCall& call) { call.Return(self.mFitMode); }},
        /// () -> scale: number
        /// The camera scale the anchors or setFitScale ask for, before the bounds are applied (1 shows the viewport's own world size).
        {"getFitScale", "U", [](F& self, RUDOLuaCall& call) { call.Return(self.mFitScale); }},
        /// () -> x, y: number [world units]
        /// The location the camera moves towards: the fit location after the bounds.
        {"getTargetLoc", "U", [](F& self, RUDOLuaCall& call) { call.Return(self.mTargetLoc.x, self.mTargetLoc.y); }},
        /// () -> scale: number
        /// The scale the camera moves towards: the fit scale after the bounds.
        {"getTargetScale", "U", [](F& self, RUDOLuaCall& call) { call.Return(self.mTargetScale); }},
        /// (anchor: RUDOCameraAnchor2D) -> nothing
        /// Adds an anchor whose rectangle the camera keeps in view (each anchor counts once); any value that is no anchor is ignored.
        {"insertAnchor", "UU",
         [](F& self, RUDOLuaCall& call) { self.AddAnchor(call.NextObject<RUDOCameraAnchor2D>()); }},
        /// (anchor: RUDOCameraAnchor2D) -> nothing
        /// Removes an anchor from the fit; one not in the fitter is ignored.
        {"removeAnchor", "UU",
         [](F& self, RUDOLuaCall& call) { self.RemoveAnchor(call.NextObject<RUDOCameraAnchor2D>()); }},
        /// (xMin: number [world units], yMin: number, xMax: number, yMax: number) -> nothing
        /// Keeps the camera's view inside this world rectangle (sets FITTING_MODE_APPLY_BOUNDS); called without four numbers it reports the mismatch and drops the bounds instead.
        {"setBounds", "U****",
         [](F& self, RUDOLuaCall& call) {
             // The four numbers are checked whatever the type-checking switch says.
             if (!call.CheckParams(call.Position(), "NNNN", true)) return self.ClearBounds();
             const float x0 = call.Next(0.0f), y0 = call.Next(0.0f), x1 = call.Next(0.0f), y1 = call.Next(0.0f);
             self.SetBounds(x0, y0, x1, y1);
         }},
        /// (camera: RUDOTransform = nil) -> nothing
        /// The transform (usually a RUDOCamera) whose location and scale the fitter moves; nil or a value of another class clears it. The fitter moves nothing until it is started as an action (start).
        {"setCamera", "U*",
         [](F& self, RUDOLuaCall& call) { self.mCamera.Set(&self, call.NextObject<RUDOTransform>()); }},
        /// (damper: number = 0) -> nothing
        /// The share of the remaining distance the camera keeps at each update, clamped to 0..1: 0 jumps to the target, 0.9 glides.
        {"setDamper", "U*", [](F& self, RUDOLuaCall& call) { self.mDamper = call.Next(0.0f); }},
        /// (x: number [world units] = 0, y: number = 0, snap: boolean = false) -> nothing
        /// Asks for this camera location instead of the anchors' (clears FITTING_MODE_APPLY_ANCHORS) and recomputes the target at once; with snap the camera jumps to the target location now.
        {"setFitLoc", "U***",
         [](F& self, RUDOLuaCall& call) {
             const float x = call.Next(0.0f), y = call.Next(0.0f);
             self.SetFitLoc(x, y, call.Next(false));
         }},
        /// (bits: integer = FITTING_MODE_DEFAULT) -> nothing
        /// Adds these fit mode bits to the ones set (clearFitMode removes bits); a value outside 0..255 is refused with a report and changes nothing.
        {"setFitMode", "U*",
         [](F& self, RUDOLuaCall& call) {
             uint32_t mode;
             if (call.NextCount(mode, F::FITTING_MODE_MASK, "mode", F::FITTING_MODE_DEFAULT)) self.mFitMode |= mode;
         }},
        /// (scale: number = 1, snap: boolean = false) -> nothing
        /// Asks for this camera scale instead of the anchors' (clears FITTING_MODE_APPLY_ANCHORS) and recomputes the target at once; with snap the camera takes the target scale now.
        {"setFitScale", "U**",
         [](F& self, RUDOLuaCall& call) {
             self.mFitScale = call.Next(1.0f);
             const bool snap = call.Next(false);
             self.mFitMode &= ~F::FITTING_MODE_APPLY_ANCHORS;
             self.UpdateTarget();
             if (RUDOTransform* camera = self.mCamera.Get(); camera && snap) self.SnapToTargetScale(*camera);
         }},
        /// (size: number [world units] = 0) -> nothing
        /// The smallest width and height the anchors' rectangle is widened to before fitting, so a lone small anchor is not zoomed in on too far (0: none).
        {"setMin", "U*", [](F& self, RUDOLuaCall& call) { self.mMinSize = call.Next(0.0f); }},
        /// (viewport: RUDOViewport = nil) -> nothing
        /// The viewport whose aspect ratio and world size the fit uses; nothing is fitted without one.
        {"setViewport", "U*",
         [](F& self, RUDOLuaCall& call) { self.mViewport.Set(&self, call.NextObject<RUDOViewport>()); }},
        /// (transform: RUDOTransform = the fitter's camera) -> nothing
        /// Puts the transform at the target location and scale at once, without damping; nothing happens without a transform or a camera.
        {"snapToTarget", "U*",
         [](F& self, RUDOLuaCall& call) {
             RUDOTransform* transform = call.NextObject<RUDOTransform>();
             if (!transform) transform = self.mCamera.Get();
             if (transform) self.SnapToTarget(*transform);
         }},
        /// (node: RUDOTransform) -> nothing
        /// Makes the fit location follow this transform's location (sets FITTING_MODE_TRACK_NODE); while the fitter has anchors and FITTING_MODE_APPLY_ANCHORS the anchors win. nil switches tracking off.
        {"startTrackingNode", "UU",
         [](F& self, RUDOLuaCall& call) { self.StartTrackingNode(call.NextObject<RUDOTransform>()); }},
        /// () -> nothing
        /// Stops following the tracked node and lets go of it.
        {"stopTrackingNode", "U", [](F& self, RUDOLuaCall&) { self.StopTrackingNode(); }},
    });
}
