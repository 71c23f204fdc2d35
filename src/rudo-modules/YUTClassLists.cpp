// The modules' class lists. Each module's classes are one table, in the
// order they publish; a class's kind follows from its declaration
// (RUDO_LUA_FACTORY_CLASS, RUDO_LUA_ENGINE_CLASS, RUDO_LUA_SINGLETON_CLASS).
// A class that lands goes into its module's table at its place in the
// module's order, and out of the pending set of tests/data/class-lists.txt.
//
// Sections: physics; steering; simulation; utility; game. The core list,
// which every context publishes as soon as its Lua state is open, is the
// host interface's own (rudo-host/YUTCoreClasses.cpp).
#include "rudo-modules/YUTClassLists.h"

#include "kesp-fx/DQMetaballParticleSystem.h"
#include "kesp-fx/DQMiasmaTilemapTool.h"
#include "kesp-fx/DQParticleSystemEx.h"
#include "kesp-game/DQBox2DBody.h"
#include "kesp-game/DQBox2DWorld.h"
#include "kesp-game/DQDeckCanvasProp.h"
#include "kesp-game/DQGridProp.h"
#include "kesp-game/DQLightProp.h"
#include "kesp-game/DQProp.h"
#include "kesp-game/DQPropRenderTransform.h"
#include "kesp-game/DQRenderCommand.h"
#include "kesp-game/DQRenderMgr.h"
#include "kesp-game/DQWireDeck.h"
#include "kesp-game/KESPCatmullRomPathDeck.h"
#include "kesp-game/KESPGridHelper.h"
#include "kesp-game/KESPHelper.h"
#include "kesp-game/KESPLayer.h"
#include "kesp-game/KESPMeshCombiner.h"
#include "kesp-game/KESPProp.h"
#include "kesp-miasma/DQMiasmaFieldRenderer.h"
#include "rudo-anim/RUDOAnim.h"
#include "rudo-anim/RUDOAnimCurveBone.h"
#include "rudo-anim/RUDOAnimCurveEX.h"
#include "rudo-anim/RUDOAnimCurveQuat.h"
#include "rudo-anim/RUDOAnimCurveVec.h"
#include "rudo-anim/RUDOPathStepper.h"
#include "rudo-box2d/RUDOBox2DArbiter.h"
#include "rudo-box2d/RUDOBox2DBody.h"
#include "rudo-box2d/RUDOBox2DFixture.h"
#include "rudo-box2d/RUDOBox2DJointKinds.h"
#include "rudo-box2d/RUDOBox2DWorld.h"
#include "rudo-collision/RUDOCollisionDeck.h"
#include "rudo-collision/RUDOCollisionProp.h"
#include "rudo-collision/RUDOCollisionWorld.h"
#include "rudo-skeleton/RUDOSpineAnimation.h"
#include "rudo-skeleton/RUDOSpineAtlas.h"
#include "rudo-skeleton/RUDOSpineSkeleton.h"
#include "rudo-skeleton/RUDOSpineSkeletonSimple.h"
#include "rudo-skeleton/RUDOSpineSlot.h"
#include "rudo-steer/RUDOSteerBehaviourAvoid.h"
#include "rudo-steer/RUDOSteerBehaviourConstant.h"
#include "rudo-steer/RUDOSteerBehaviourFlock.h"
#include "rudo-steer/RUDOSteerBehaviourGroup.h"
#include "rudo-steer/RUDOSteerBehaviourOrient.h"
#include "rudo-steer/RUDOSteerBehaviourTargets.h"
#include "rudo-steer/RUDOSteerBox2DController.h"
#include "rudo-steer/RUDOSteerController.h"
#include "rudo-steer/RUDOSteerLimiter.h"
#include "rudo-steer/RUDOSteerPath.h"
#include "rudo-steer/RUDOSteerPropController.h"
#include "rudo-steer/RUDOSteerProximity.h"
#include "rudo-steer/RUDOSteerRay.h"
#include "rudo-data/RUDODataBuffer.h"
#include "rudo-data/RUDOStreamAdapter.h"
#include "rudo-data/RUDOStreams.h"
#include "rudo-datautil/RUDOFourier.h"
#include "rudo-datautil/RUDOJsonParser.h"
#include "rudo-datautil/RUDOMath.h"
#include "rudo-datautil/RUDOParser.h"
#include "rudo-datautil/RUDOSimplexNoise.h"
#include "rudo-datautil/RUDOXmlParser.h"
#include "rudo-debugui/RUDOImGui.h"
#include "rudo-files/RUDOFileSystem.h"
#include "rudo-files/RUDOHashWriter.h"
#include "rudo-gfx/textures/RUDOColorBufferTexture.h"
#include "rudo-gfx/textures/RUDOFrameBuffer.h"
#include "rudo-gfx/textures/RUDOFrameBufferTexture.h"
#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-gfx/textures/RUDOImageTexture.h"
#include "rudo-gfx/textures/RUDOMRTFrameBuffer.h"
#include "rudo-gfx/textures/RUDORenderBuffer.h"
#include "rudo-gfx/vertices/RUDOIndexBuffer.h"
#include "rudo-sim/RUDOLight.h"
#include "rudo-gfx/materials/RUDOMaterialBatch.h"
#include "rudo-gfx/shaders/RUDOShaderMgr.h"
#include "rudo-gfx/shaders/RUDOShaderProgram.h"
#include "rudo-gfx/textures/RUDOTexture.h"
#include "rudo-gfx/shaders/RUDOShaderUniformBuffer.h"
#include "rudo-gfx/shaders/RUDOShaderUniformFormat.h"
#include "rudo-gfx/vertices/RUDOVertexArray.h"
#include "rudo-gfx/vertices/RUDOVertexBuffer.h"
#include "rudo-gfx/vertices/RUDOVertexFormat.h"
#include "rudo-gfx/vertices/RUDOVertexFormatMgr.h"
#include "rudo-gfx/frame/RUDORenderMgr.h"
#include "rudo-gfx/frame/RUDOViewport.h"
#include "rudo-deck/RUDODeckProxy.h"
#include "rudo-deck/RUDODrawDeck.h"
#include "rudo-deck/RUDOGeometry2DDeck.h"
#include "rudo-deck/RUDOGradientDeck.h"
#include "rudo-deck/RUDOMaskedSpriteDeck2D.h"
#include "rudo-deck/RUDOSectionDeck.h"
#include "rudo-deck/RUDOMetaTileDeck2D.h"
#include "rudo-deck/RUDOSpriteDeck2D.h"
#include "rudo-deck/RUDOStretchPatch2D.h"
#include "rudo-deck/RUDOStretchPatchEx.h"
#include "rudo-deck/RUDOTiledQuadDeck.h"
#include "rudo-deck/RUDOTrailDeck.h"
#include "rudo-deck/RUDOTileDeck2D.h"
#include "rudo-particles/RUDOParticleEmitter.h"
#include "rudo-particles/RUDOParticlePexPlugin.h"
#include "rudo-particles/RUDOParticleState.h"
#include "rudo-particles/RUDOParticleSystem.h"
#include "rudo-render/RUDOCamera.h"
#include "rudo-render/RUDOCameraFitter2D.h"
#include "rudo-render/RUDODebugLinesMgr.h"
#include "rudo-render/RUDODraw.h"
#include "rudo-render/RUDOLayer.h"
#include "rudo-render/RUDOScissorRect.h"
#include "rudo-scene/RUDOTableViewLayer.h"
#include "rudo-scene/RUDOGraphicsGridProp.h"
#include "rudo-scene/RUDOGraphicsProp.h"
#include "rudo-scene/RUDOPartitionViewLayer.h"
#include "rudo-modules/KESPModules.h"
#include "rudo-grid/RUDOFancyGrid.h"
#include "rudo-image/RUDOImage.h"
#include "rudo-path/KESPNavMesh.h"
#include "rudo-path/KESPPolyClipper.h"
#include "rudo-path/KESPPolyPartition.h"
#include "rudo-path/PWInfluenceMap.h"
#include "rudo-path/PWPathGrid.h"
#include "rudo-path/RUDOGridPathGraph.h"
#include "rudo-path/RUDOPathFinder.h"
#include "rudo-path/RUDOVecPathGraph.h"
#include "rudo-image/RUDOImageFormat.h"
#include "rudo-host/RUDOEnvironment.h"
#include "rudo-input/RUDOButtonSensor.h"
#include "rudo-input/RUDOCompassSensor.h"
#include "rudo-input/RUDOInputDevice.h"
#include "rudo-input/RUDOInputMgr.h"
#include "rudo-input/RUDOJoystickSensor.h"
#include "rudo-input/RUDOKeyCode.h"
#include "rudo-input/RUDOKeyboardSensor.h"
#include "rudo-input/RUDOLocationSensor.h"
#include "rudo-input/RUDOMotionSensor.h"
#include "rudo-input/RUDOPointerSensor.h"
#include "rudo-input/RUDOTouchSensor.h"
#include "rudo-input/RUDOWheelSensor.h"
#include "rudo-lua/RUDOLogMgr.h"
#include "rudo-lua/RUDOLuaRuntime.h"
#include "rudo-lua/debug/RUDOTestMgr.h"
#include "rudo-lua/debug/RUDOTrace.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"
#include "rudo-lua/sample/RUDOSampleClasses.h"
#include "rudo-lua/serial/RUDODeserializer.h"
#include "rudo-lua/serial/RUDOSerializer.h"
#include "rudo-sim/KESPSteppedCoroutine.h"
#include "rudo-sim/RUDOActionTree.h"
#include "rudo-sim/RUDOColor.h"
#include "rudo-sim/RUDOCoroutine.h"
#include "rudo-sim/RUDOEaseDriver.h"
#include "rudo-sim/RUDOEaseType.h"
#include "rudo-sim/RUDOMatrix.h"
#include "rudo-sim/RUDONodeGroup.h"
#include "rudo-sim/RUDOPinTransform.h"
#include "rudo-sim/RUDOScriptNode.h"
#include "rudo-sim/RUDOShaderNode.h"
#include "rudo-sim/RUDOShaderUniformBufferNode.h"
#include "rudo-sim/RUDOSim.h"
#include "rudo-sim/RUDOTimer.h"
#include "rudo-sim/RUDOTransform.h"
#include "rudo-sim/RUDOTransformListener.h"
#include "rudo-task/RUDOTaskQueue.h"
#include "rudo-text/RUDOBitmapFontReader.h"
#include "rudo-text/RUDODynamicGlyphCache.h"
#include "rudo-text/RUDOFont.h"
#include "rudo-text/RUDOFreeTypeFontReader.h"
#include "rudo-text/RUDOTextBundle.h"
#include "rudo-text/RUDOTextLabel.h"
#include "rudo-text/RUDOTextStyle.h"
#include "rudo-vector/RUDOGeometryWriter.h"
#include "rudo-vector/RUDOMesh.h"
#include "rudo-vector/RUDORegion.h"
#include "rudo-vector/RUDOSelectionMesh.h"
#include "rudo-vector/RUDOVectorTesselator.h"

// ---------------------------------------------------------------------------
// Physics

void YUTRegisterBox2DLuaClasses() {
    // The motor joint's class registers when the first motor joint is made.
    RUDORegisterLuaClasses<RUDOBox2DArbiter, RUDOBox2DBody, RUDOBox2DDistanceJoint, RUDOBox2DFixture,
                           RUDOBox2DFrictionJoint, RUDOBox2DGearJoint, RUDOBox2DMouseJoint, RUDOBox2DPrismaticJoint,
                           RUDOBox2DPulleyJoint, RUDOBox2DRopeJoint, RUDOBox2DRevoluteJoint, RUDOBox2DWeldJoint,
                           RUDOBox2DWheelJoint, RUDOBox2DWorld>();
}

// ---------------------------------------------------------------------------
// Steering (the behaviour root's class registers with the first root made)

void YUTRegisterSteerLuaClasses() {
    // The steering list is split into two calls because the map set-up below has to fall between
    // them. Classes publish in the order of the template arguments, read left to right across the
    // rows, so RUDOSteerController is first and RUDOSteerParallelSideRayConfiguration is 28th. The
    // arguments are types: a misspelt name or a lost header stops the build, but a class left out
    // still compiles and is simply not published by this list. The order is not alphabetical, as
    // RUDOSteerBehaviourArrive comes after RUDOSteerLimiter, so sorting the rows would change what
    // the module publishes when.
    RUDORegisterLuaClasses<RUDOSteerController, RUDOSteerBehaviour, RUDOSteerBehaviourGroup, RUDOSteerProximity,
                           RUDOSteerLimiter, RUDOSteerBehaviourArrive, RUDOSteerBehaviourSeek, RUDOSteerBehaviourFlee,
                           RUDOSteerBehaviourPursue, RUDOSteerBehaviourEvade, RUDOSteerBehaviourSeparation,
                           RUDOSteerBehaviourAlignment, RUDOSteerBehaviourCohesion,
                           RUDOSteerBehaviourCollisionAvoidance, RUDOSteerBehaviourMatchVelocity,
                           RUDOSteerBehaviourPathFollow, RUDOSteerBehaviourRaycastObstacleAvoidance,
                           RUDOSteerBehaviourFace, RUDOSteerBehaviourReachOrientation, RUDOSteerBehaviourWander,
                           RUDOSteerBehaviourConstant, RUDOSteerBehaviourScript, RUDOSteerPath, RUDOSteerLinePath,
                           RUDOSteerRayCast, RUDOSteerRayConfiguration, RUDOSteerSingleRayConfiguration,
                           RUDOSteerParallelSideRayConfiguration>();
    // The physics controllers' map exists before the first one is made.
    RUDOSteerBox2DControllerMgr::Affirm();
    // These five classes wait for the Affirm call above. Nothing in the argument list ties the two
    // statements together, so merging these names into the first call would still compile, yet it
    // would publish RUDOSteerBox2DController before its map is there. RUDOSteerPropController
    // closes the list at place 28 + 5 = 33 of the module; moving it up beside RUDOSteerController
    // would shift the place of every class after it. A new steering class that relies on the
    // controllers' map belongs in this call, not in the first.
    RUDORegisterLuaClasses<RUDOSteerBox2DController, RUDOSteerBox2DRayCast, RUDOSteerBox2DAABBProximity,
                           RUDOSteerBox2DRadiusProximity, RUDOSteerPropController>();
}

// ---------------------------------------------------------------------------
// Simulation

void YUTRegisterSimLuaClasses() {
    // The built-in shaders are nodes too: scripts see the one "RUDOShader".
    RUDOShaderNode::InstallAsShaderMaker();
    // The shader maker is installed before this call, so it is in place by the time RUDOShaderNode
    // and RUDOShaderMgr are published. The list looks alphabetical but is not:
    // RUDOParticlePexPlugin stands next to last, after the text classes, and not beside
    // RUDOParticleCallbackPlugin. A new class therefore goes at its place in the module's order,
    // not where sorting would put it. Several names, such as RUDOGrid, RUDOLightFormat,
    // RUDONodeMgr and RUDOPartition, have no include of their own name above; they arrive through
    // other headers, so an include that seems unused may still be needed here.
    RUDORegisterLuaClasses<RUDOAction, RUDOActionTree, RUDOAnim, RUDOAnimCurve, RUDOAnimCurveBone, RUDOAnimCurveQuat,
                           RUDOAnimCurveVec, RUDOAnimCurveEX, RUDOButtonSensor, RUDOCamera, RUDOCameraAnchor2D,
                           RUDOCameraFitter2D, RUDOCollisionDeck, RUDOCollisionProp, RUDOCollisionWorld, RUDOColor,
                           RUDOCompassSensor, RUDOCoroutine, RUDODebugLinesMgr, RUDODeckRemapper, RUDODraw,
                           RUDODrawDeck, RUDOEaseDriver, RUDOEaseType, RUDOFancyGrid, RUDOFrameBuffer,
                           RUDOFrameBufferTexture, RUDOGeometryWriter, RUDOGfxMgr, RUDOGraphicsProp,
                           RUDOGraphicsGridProp, RUDOGrid, RUDOGridSpace, RUDOGridPathGraph, RUDOImage,
                           RUDOImageTexture, RUDOIndexBuffer, RUDOInputDevice, RUDOInputMgr, RUDOJoystickSensor,
                           RUDOKeyCode, RUDOKeyboardSensor, RUDOLayer, RUDOLight, RUDOLightFormat, RUDOLocationSensor,
                           RUDOMaterialBatch, RUDOMaterialBatchSwitch, RUDOMatrix, RUDOMesh, RUDOMetaTileDeck2D,
                           RUDOMotionSensor, RUDONode, RUDONodeGroup, RUDONodeMgr, RUDOParticleCallbackPlugin,
                           RUDOParticleDistanceEmitter, RUDOParticleForce, RUDOParticleScript, RUDOParticleState,
                           RUDOParticleSystem, RUDOParticleTimedEmitter, RUDOPartition, RUDOPartitionViewLayer,
                           RUDOPath, RUDOPathFinder, RUDOPathStepper, RUDOPathTerrainDeck, RUDOPinTransform,
                           RUDOPointerSensor, RUDORegion, RUDORenderMgr, RUDOScissorRect, RUDOScriptNode,
                           RUDOSelectionMesh, RUDOShaderNode, RUDOShaderMgr, RUDOShaderProgram, RUDOShaderUniformFormat,
                           RUDOShaderUniformBuffer, RUDOShaderUniformBufferNode, RUDOSim, RUDOSpriteDeck2D,
                           RUDOStretchPatch2D, RUDOTableLayer, RUDOTableViewLayer, RUDOTexture, RUDOTileDeck2D,
                           RUDOTimer, RUDOTouchSensor, RUDOTransform, RUDOVecPathGraph, RUDOVectorTesselator,
                           RUDOVertexArray, RUDOVertexBuffer, RUDOVertexFormat, RUDOVertexFormatMgr, RUDOViewport,
                           RUDOWheelSensor, RUDOBitmapFontReader, RUDODynamicGlyphCache, RUDOFont, RUDOStaticGlyphCache,
                           RUDOTextBundle, RUDOTextLabel, RUDOTextStyle, RUDOParticlePexPlugin,
                           RUDOFreeTypeFontReader>();
}

// ---------------------------------------------------------------------------
// Utility

void YUTRegisterUtilLuaClasses() {
    // The header's directory does not decide which list a class belongs to. RUDOFourier and
    // RUDOSimplexNoise both come from rudo-datautil, but only the first is published here; the
    // second is in the game list. Check the other lists before adding a class, so that it is not
    // named in two of them. The first eleven names run alphabetically and the three parsers follow
    // as a group, so RUDOJsonParser comes after RUDOTaskQueue. RUDOByteStream, RUDOFileStream and
    // RUDOMemStream have no include of their own name, so they depend on another header in the
    // block above.
    RUDORegisterLuaClasses<RUDOByteStream, RUDODataBuffer, RUDODataBufferStream, RUDOFileStream, RUDOFileSystem,
                           RUDOFourier, RUDOHashWriter, RUDOMath, RUDOMemStream, RUDOStreamAdapter, RUDOTaskQueue,
                           RUDOJsonParser, RUDOParser, RUDOXmlParser>();
}

// ---------------------------------------------------------------------------
// Game

void RegisterGameLuaClasses() {
    // This call holds exactly 55 classes, from RUDOSceneContext to DQMiasmaFieldRenderer, and that
    // count fixes where the image format below is installed. Adding a class here moves the
    // installation to after the 56th, and removing one moves it to after the 54th, so the count in
    // the comment below has to be kept in step. The list mixes classes with different prefixes and
    // from many directories, and neither prefix nor directory gives the order.
    // KESPModulesContextInitialize calls this function last, so audio, the online services, the
    // network and the script extension modules have been set up by then.
    RUDORegisterLuaClasses<RUDOSceneContext, RUDOManualTimer, RUDORandom, RUDOSimplexNoise, RUDORenderBuffer,
                           RUDOColorBufferTexture, RUDOMRTFrameBuffer, RUDOSpineAtlas, RUDOSpineSkeletonData,
                           RUDOSpineSlot, RUDOSpineSkeleton, RUDOSpineSkeletonSimple, RUDOSpineAnimationMixTable,
                           RUDOSpineAnimation, RUDOSpineAnimationTrack, RUDOSpineAnimationSpan, RUDOTrailDeck,
                           RUDOSectionDeck, RUDOGradientDeck, RUDOTiledQuadDeck, RUDOQuadGridDeck, DQParticleSystemEx,
                           RUDOGeometry2DDeck, RUDOStretchPatchEx, RUDOTransformListener, RUDOMaskedSpriteDeck2D,
                           RUDOMaskedSpriteDeck2DInstance, KESPHelper, KESPGridHelper, PWPathGrid, PWInfluenceMap,
                           PWInfluenceMapWalker, KESPLayer, KESPProp, KESPUIProp, DQProp, DQPropRenderTransform,
                           DQDeckCanvasProp, DQBox2DBody, DQBox2DWorld, DQGridProp, DQBox2DFixture, DQLightProp,
                           DQRenderMgr, DQRenderCommand, KESPPolyPath, KESPPolyClipper, KESPPolyPartition, KESPNavMesh,
                           KESPMeshCombiner, KESPCatmullRomPathDeck, DQMetaballParticleSystem, DQWireDeck,
                           DQMiasmaTilemapTool, DQMiasmaFieldRenderer>();
    // The HMG image format is installed here, after the 55th class of the
    // module's order.
    RUDOImageFormatHmgInstall();
    // These three classes take places 56 to 58 of the module's order. They have a call of their
    // own only because the image format is installed in between; joining them to the list above
    // would put them ahead of that step. KESPRenderCommand is a different type from
    // DQRenderCommand, which is already published at place 45, so neither entry is a duplicate of
    // the other. The whole function runs once for each context, so the installation between the
    // two calls is repeated with every new context and is not a step done once per process.
    RUDORegisterLuaClasses<KESPRenderCommand, KESPSteppedCoroutine, RUDOImGui>();
}
