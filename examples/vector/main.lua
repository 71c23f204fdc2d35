-- Vector shapes: a filled triangle and a rectangle, tesselated into
-- triangles once and drawn as a mesh by a prop; a region (a set of
-- polygons) answers which of a few points lie inside the triangle.
--
-- Shapes are in world units, y up, like everything in the world. The
-- tesselator holds one current style (fill, stroke, colours) that every
-- shape pushed after it takes; `finish` ends the drawing, `tesselate`
-- writes its triangles into buffers laid out by a vertex format.

local W, H = 320, 240
RUDOSim.openWindow("vector shapes", W, H)
local viewport = RUDOViewport.new()
viewport:setSize(W, H)
viewport:setScale(W, H)
local layer = RUDOPartitionViewLayer.new()
layer:setViewport(viewport)
layer:setClearColor(0.05, 0.05, 0.1, 1)

local T = RUDOVectorTesselator
local triangle = {-120, -80, -20, -80, -70, 60}   -- x, y pairs, anticlockwise

local tess = T.new()
tess:setFillStyle(T.FILL_SOLID)
tess:setStrokeStyle(T.STROKE_NONE)
tess:setFillColor(0.2, 0.8, 0.4, 1)
tess:pushPoly(triangle[1], triangle[2], triangle[3], triangle[4], triangle[5], triangle[6])
tess:setFillColor(0.9, 0.3, 0.3, 1)
tess:pushRect(20, -60, 120, 40)                    -- x0, y0, x1, y1
tess:finish()

-- Vertices of position, texture coordinates and colour (the layout the
-- mesh shader reads), written into a vertex and an index buffer (32-bit
-- indices), then drawn as triangles. The shader multiplies each vertex's
-- colour by its texture: a white one keeps the colours.
local format = RUDOVertexFormatMgr.getFormat(RUDOVertexFormatMgr.XYZWUVC)
local vertices, indices = RUDOVertexBuffer.new(), RUDOIndexBuffer.new()
local count = tess:tesselate(vertices, indices, 4, format)
print("vector: " .. count .. " indices")
local mesh = RUDOMesh.new()
mesh:setVertexBuffer(vertices, format)
mesh:setIndexBuffer(indices)
mesh:setPrimType(RUDOMesh.GL_TRIANGLES)
mesh:setTotalElements(count)
mesh:setBounds(-160, -120, 0, 160, 120, 0)         -- where the mesh may draw
local image = RUDOImage.new()
image:init(4, 4)
image:fillRect(0, 0, 4, 4, 1, 1, 1, 1)
local white = RUDOTexture.new()
white:load(image)
mesh:setTexture(white)

local prop = RUDOGraphicsProp.new()
prop:setDeck(mesh)
prop:setPartition(layer:getLayerPartition())

-- A region of one polygon, the triangle, and the points it holds.
local region = RUDORegion.new()
region:reservePolygons(1)
region:reserveVertices(1, 3)                       -- polygon 1 has 3 vertices
for i = 1, 3 do region:setVertex(1, i, triangle[2 * i - 1], triangle[2 * i]) end
region:bless()
for _, p in ipairs({{-70, -40}, {-30, 40}, {0, 0}, {-100, -70}}) do
    print(string.format("vector: (%d, %d) inside %s", p[1], p[2], tostring(region:pointInside(p[1], p[2]))))
end

RUDORenderMgr.setRender({layer})
