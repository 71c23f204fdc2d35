// The matrix node's face: the local matrix read and written row by row, and
// inverted.
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-sim/RUDOMatrix.h"

/// local matrix = RUDOMatrix.new()
/// matrix:setMatrix(2, 0, 0, 50,  0, 2, 0, 20,  0, 0, 1, 0)   -- row by row: twice the size, moved by (50, 20)
/// local prop = RUDOGraphicsProp.new()
/// prop:setParent(matrix)             -- a point (1, 1) of the prop lands on (52, 22)
RUDO_LUA_FACE(RUDOMatrix) {
    face.Constants({
        /// Attribute id of the whole local matrix (link a transform's world matrix into it to follow that transform).
        {"ATTR_MATRIX", RUDOMatrix::AttrMatrix()},
    });
    face.Methods({
        /// () -> m11, m12, m13, m14, m21, ..., m44: number
        /// The local matrix as 16 numbers row by row, the fourth row 0, 0, 0, 1 (translation in the fourth column).
        {"getMatrix", "U",
         [](RUDOMatrix& self, RUDOLuaCall& call) {
             const JBMetaAffine3D<float>& m = self.mMatrix;
             for (int row = 0; row < 3; ++row) call.Return(m.At(row, 0), m.At(row, 1), m.At(row, 2), m.At(row, 3));
             call.Return(0.0f, 0.0f, 0.0f, 1.0f);
         }},
        /// (m11: number, m12: number, ...) -> nothing
        /// Sets the local matrix from 9 numbers (3 × 3 axes, no translation), 12 (3 × 4) or 16 (4 × 4, fourth row ignored), row by row; another count keeps the matrix. A non-number takes the identity's element.
        {"setMatrix", "U",
         [](RUDOMatrix& self, RUDOLuaCall& call) {
             lua_State* L = call;
             std::vector<std::optional<float>> numbers;
             for (int i = 2; i <= lua_gettop(L); ++i)
                 numbers.push_back(lua_type(L, i) == LUA_TNUMBER ? std::optional<float>(float(lua_tonumber(L, i)))
                                                                 : std::nullopt);
             self.SetFromNumbers(numbers);
         }},
        /// () -> nothing
        /// Replaces the local matrix by its inverse; a matrix that cannot be inverted stays.
        {"invert", "U",
         [](RUDOMatrix& self, RUDOLuaCall&) {
             self.Invert();
             self.ScheduleUpdate();
         }},
    });
}
