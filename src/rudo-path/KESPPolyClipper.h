// Boolean operations, offsetting, cleaning and simplification of polygon
// paths through the Clipper library, on integer coordinates: world
// coordinates times the unit scale on the way in, divided by it on the way
// out, so the scale sets the precision (0.1 world units at the default 10).
// Results are new paths whose model space is world space.
#pragma once

#include <cstdint>
#include <vector>

#include "jb-core/JBStrongPtr.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"
#include "rudo-path/KESPPolyPath.h"

class KESPPolyClipper : public virtual RUDOLuaObject {
public:
    RUDO_LUA_FACTORY_CLASS(KESPPolyClipper)
    KESPPolyClipper() { JB_RTTI_INIT(RUDOLuaObject); }

    enum : uint32_t { CLIP_TYPE_INTERSECTION = 0, CLIP_TYPE_UNION = 1, CLIP_TYPE_DIFFERENCE = 2, CLIP_TYPE_XOR = 3 };
    using Paths = std::vector<KESPPolyPath*>;
    using Result = std::vector<JBStrongPtr<KESPPolyPath>>;

    Result Clean(const Paths& in, float distance) const;
    Result Boolean(const Paths& subject, const Paths& clip, uint32_t clipType) const;
    Result Offset(const Paths& in, float delta) const;
    Result Simplify(const Paths& in) const;
    void SetUnitScale(float scale) {
        if (scale > 0) mUnitScale = scale;
    }

    float mUnitScale = 10;
};
