// The action that makes node attributes glide: a timer whose every step
// adds to each linked attribute the eased share of its change that belongs
// to the progress made in that step. It only ever adds, so several drivers
// on one attribute compose and each contributes exactly its own change.
//
//     RUDOEaseDriver* d = RUDOEaseDriver::Create();
//     d->ReserveLinks(1);
//     d->SetLink(0, node, RUDOTransform::Attr(RUDOTransform::ATTR_X_LOC), 10.0f, JBInterpolate::LINEAR);
//     d->SetSpan(2.0f);
//     d->Start(nullptr, false);
//
// A plain link carries a fixed change; a follow link re-reads its target
// from a source attribute at every step. When an attribute clips what was
// added (a colour component clamped to 0..1 under an overshooting curve),
// the clipped part is given back at the last step, so a complete run still
// lands on its target.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "rudo-lua/object/RUDOLuaSharedPtr.h"
#include "rudo-sim/RUDOTimer.h"

class RUDOLuaState;

struct RUDOEaseDriverLink {
    RUDOLuaSharedPtr<RUDONode> mSource;
    uint32_t mSourceAttrID = RUDOAttribute::NULL_ATTR;
    RUDOLuaSharedPtr<RUDONode> mDest;
    uint32_t mDestAttrID = RUDOAttribute::NULL_ATTR;
    float mStart = 0.0f;
    float mTarget = 0.0f;
    uint32_t mMode = 0;
    // What the destination clipped of this link's increments so far.
    float mClipped = 0.0f;
};

class RUDOEaseDriver : public virtual RUDOTimer {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOEaseDriver)

    static constexpr uint32_t DEFAULT_MODE = 12;  // "SMOOTH"

    // One attribute of a seek: its id, its current value and the target
    // taken when the script gives none.
    struct SeekEntry {
        uint32_t attrID;
        float current;
        float defaultTarget;
    };
    // One attribute of a move: its id and the change taken when the script gives none.
    struct MoveEntry {
        uint32_t attrID;
        float defaultDelta;
    };

    RUDOEaseDriver();
    ~RUDOEaseDriver() override;

    // A new driver without links, not started, handed out by the
    // simulation singleton (RUDOSim::TakeEaseDriver) when there is one.
    static RUDOEaseDriver* Create();

    void OnUpdate(double step) override;

    // Exactly `count` links: the first ones stay, new ones are empty, the
    // dropped ones let their nodes go.
    void ReserveLinks(uint32_t count);
    // Links a driver may have: one per attribute of many nodes.
    static constexpr uint32_t kMaxLinks = 1u << 20;
    uint32_t GetLinkCount() const { return static_cast<uint32_t>(mLinks.size()); }
    const RUDOEaseDriverLink& GetLink(uint32_t index) const { return mLinks[index]; }
    // Indices at or beyond the count are ignored.
    void SetLink(uint32_t index, RUDONode* dest, uint32_t destAttrID, float delta, uint32_t mode);
    void SetLinkToNode(uint32_t index, RUDONode* dest, uint32_t destAttrID, RUDONode* source, uint32_t sourceAttrID,
                       uint32_t mode);

    // The ease mode a script gives at `index`: any integer, wrapping as an
    // unsigned value; no number, or one no integer can hold, reads as
    // DEFAULT_MODE.
    static uint32_t ModeArg(RUDOLuaState& state, int index);
    // Runs over `length` seconds, started under the default parent.
    void StartEase(float length) {
        SetSpan(length);
        Start(nullptr, false);
    }

    // Plain links from script values at `first`, `first + 1`, …: one link
    // per attribute whose change is not 0. Returns the number of links.
    uint32_t ParseForSeek(RUDOLuaState& state, int first, RUDONode* node, uint32_t mode,
                          std::initializer_list<SeekEntry> entries);
    uint32_t ParseForMove(RUDOLuaState& state, int first, RUDONode* node, uint32_t mode,
                          std::initializer_list<MoveEntry> entries);
    // Plain links from changes already worked out (deltas of 0 make none).
    uint32_t SetLinksFromDeltas(RUDONode* node, uint32_t mode, const uint32_t* attrIDs, const float* deltas,
                                uint32_t count);

    // An attribute read as a float: a float as it is, an integer converted,
    // anything else (or the no-attribute id) the default.
    static float GetAttrFloat(RUDONode* node, uint32_t attrID, float def);

private:
    // The timer's cycle count and progress within the cycle (0..1).
    void GetProgress(float& cycle, float& progress) const;
    void AddToAttribute(RUDOEaseDriverLink& link, float increment, bool last);

    std::vector<RUDOEaseDriverLink> mLinks;
};
