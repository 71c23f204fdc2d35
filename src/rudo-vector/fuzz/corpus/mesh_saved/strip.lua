--RUDO
local deserializer = ... or RUDODeserializer.new ()
local base64 = RUDODeserializer.base64Decode

local function init ( objects )

	--Initializing Tables
	local table

	table = objects [ 0x01 ]
	table.m = objects [ 0x02 ]

	table = objects [ 0x03 ]
	table.mPenWidth = 1
	table.mVertexBuffers = objects [ 0x04 ]
	table.mIndexBuffer = 0
	table.mTotalElements = 5
	table.mBounds = objects [ 0x06 ]
	table.mTotalVAOs = 0
	table.mTotalVertexBuffers = 1

	table = objects [ 0x04 ]
	table [ 1 ]	= objects [ 0x05 ]

	table = objects [ 0x05 ]
	table.mBuffer = 0
	table.mFormat = 0

	table = objects [ 0x06 ]
	table.mMaxX = 10
	table.mMaxY = 10
	table.mMaxZ = 10
	table.mMinX = -10
	table.mMinY = -10
	table.mMinZ = -10

	deserializer:initObject ( objects [ 0x02 ], 'RUDOMesh', nil, nil, objects [ 0x03 ]) --RUDOMesh
end

--Declaring Objects
local objects = {

	--Declaring Tables
	[ 0x01 ] = {},
	[ 0x03 ] = {},
	[ 0x04 ] = {},
	[ 0x05 ] = {},
	[ 0x06 ] = {},

	--Declaring Instances
	[ 0x02 ] = deserializer:registerObjectID ( deserializer:createObject ( 'RUDOMesh' ), 0x02 ),

}

init ( objects )

--Returning Root
return objects [ 0x01 ]
