// DQMiasmaSporeMesh: the unit sphere every spore of a miasma field is drawn
// with. A mesh like any other (to scripts it is a "RUDOMesh"); its own type
// record keeps it apart for casts. Only the field makes one.
#pragma once

#include "rudo-vector/RUDOMesh.h"

class DQMiasmaSporeMesh : public RUDOMesh {
public:
    DQMiasmaSporeMesh() { JB_RTTI_INIT(RUDOMesh); }
};
