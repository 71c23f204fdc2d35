--RUDO
local deserializer = ... or RUDODeserializer.new ()
local base64 = RUDODeserializer.base64Decode

local function init ( objects )

	--Initializing Tables
	local table

	table = objects [ 0x01 ]
	table.m = objects [ 0x02 ]

	table = objects [ 0x04 ]
	table.mTotalVBOs = 0
	table.mSize = 16
	table.mIndexSize = 4
	table.mData = 'Y2BgYGAEYiYgZgZiAA=='

	table = objects [ 0x05 ]
	table.mPenWidth = 1
	table.mVertexBuffers = objects [ 0x06 ]
	table.mIndexBuffer = 3
	table.mTotalElements = 4
	table.mBounds = objects [ 0x08 ]
	table.mTotalVAOs = 0
	table.mTotalVertexBuffers = 1

	table = objects [ 0x06 ]
	table [ 1 ]	= objects [ 0x07 ]

	table = objects [ 0x07 ]
	table.mBuffer = 0
	table.mFormat = 0

	table = objects [ 0x08 ]
	table.mMaxX = 10
	table.mMaxY = 10
	table.mMaxZ = 10
	table.mMinX = -10
	table.mMinY = -10
	table.mMinZ = -10

	deserializer:initObject ( objects [ 0x02 ], 'RUDOMesh', nil, nil, objects [ 0x05 ]) --RUDOMesh
	deserializer:initObject ( objects [ 0x03 ], 'RUDOIndexBuffer', nil, nil, objects [ 0x04 ]) --RUDOIndexBuffer
end

--Declaring Objects
local objects = {

	--Declaring Tables
	[ 0x01 ] = {},
	[ 0x04 ] = {},
	[ 0x05 ] = {},
	[ 0x06 ] = {},
	[ 0x07 ] = {},
	[ 0x08 ] = {},

	--Declaring Instances
	[ 0x02 ] = deserializer:registerObjectID ( deserializer:createObject ( 'RUDOMesh' ), 0x02 ),
	[ 0x03 ] = deserializer:registerObjectID ( deserializer:createObject ( 'RUDOIndexBuffer' ), 0x03 ),

}

init ( objects )

--Returning Root
return objects [ 0x01 ]
