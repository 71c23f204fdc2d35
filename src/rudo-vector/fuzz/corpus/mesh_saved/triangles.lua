--RUDO
local deserializer = ... or RUDODeserializer.new ()
local base64 = RUDODeserializer.base64Decode

local function init ( objects )

	--Initializing Tables
	local table

	table = objects [ 0x01 ]
	table.m = objects [ 0x02 ]

	table = objects [ 0x06 ]
	table.mData = 'Y2CAgQYHBhQ2BAMA'
	table.mTotalVBOs = 0
	table.mSize = 32

	table = objects [ 0x07 ]
	table.mAttributeUseTable = objects [ 0x08 ]
	table.mTotalAttributes = 1
	table.mVertexSize = 8
	table.mAttributes = objects [ 0x11 ]

	table = objects [ 0x08 ]
	table [ 117 ]	= objects [ 0x09 ]
	table [ 107 ]	= objects [ 0x0A ]
	table [ 99 ]	= objects [ 0x0B ]
	table [ 116 ]	= objects [ 0x0C ]
	table [ 120 ]	= objects [ 0x0D ]
	table [ 110 ]	= objects [ 0x0E ]
	table [ 105 ]	= objects [ 0x0F ]
	table [ 119 ]	= objects [ 0x10 ]

	table = objects [ 0x09 ]

	table = objects [ 0x0A ]

	table = objects [ 0x0B ]

	table = objects [ 0x0C ]

	table = objects [ 0x0D ]
	table [ 1 ]	= 0

	table = objects [ 0x0E ]

	table = objects [ 0x0F ]

	table = objects [ 0x10 ]

	table = objects [ 0x11 ]
	table [ 1 ]	= objects [ 0x12 ]

	table = objects [ 0x12 ]
	table.mIndex = 0
	table.mType = 1879048404
	table.mNormalized = false
	table.mSize = 2
	table.mOffset = 0

	table = objects [ 0x13 ]
	table.mData = 'Y2BgZGACYmYgCQA='
	table.mTotalVBOs = 0
	table.mSize = 12
	table.mIndexSize = 2

	table = objects [ 0x14 ]
	table.mPenWidth = 1
	table.mVertexBuffers = objects [ 0x15 ]
	table.mIndexBuffer = 5
	table.mTotalElements = 6
	table.mBounds = objects [ 0x17 ]
	table.mTotalVAOs = 0
	table.mTotalVertexBuffers = 1

	table = objects [ 0x15 ]
	table [ 1 ]	= objects [ 0x16 ]

	table = objects [ 0x16 ]
	table.mBuffer = 3
	table.mFormat = 4

	table = objects [ 0x17 ]
	table.mMaxX = 10
	table.mMaxY = 10
	table.mMaxZ = 10
	table.mMinX = -10
	table.mMinY = -10
	table.mMinZ = -10

	deserializer:initObject ( objects [ 0x02 ], 'RUDOMesh', nil, nil, objects [ 0x14 ]) --RUDOMesh
	deserializer:initObject ( objects [ 0x03 ], 'RUDOVertexBuffer', nil, nil, objects [ 0x06 ]) --RUDOVertexBuffer
	deserializer:initObject ( objects [ 0x04 ], 'RUDOVertexFormat', nil, nil, objects [ 0x07 ]) --RUDOVertexFormat
	deserializer:initObject ( objects [ 0x05 ], 'RUDOIndexBuffer', nil, nil, objects [ 0x13 ]) --RUDOIndexBuffer
end

--Declaring Objects
local objects = {

	--Declaring Tables
	[ 0x01 ] = {},
	[ 0x06 ] = {},
	[ 0x07 ] = {},
	[ 0x08 ] = {},
	[ 0x09 ] = {},
	[ 0x0A ] = {},
	[ 0x0B ] = {},
	[ 0x0C ] = {},
	[ 0x0D ] = {},
	[ 0x0E ] = {},
	[ 0x0F ] = {},
	[ 0x10 ] = {},
	[ 0x11 ] = {},
	[ 0x12 ] = {},
	[ 0x13 ] = {},
	[ 0x14 ] = {},
	[ 0x15 ] = {},
	[ 0x16 ] = {},
	[ 0x17 ] = {},

	--Declaring Instances
	[ 0x02 ] = deserializer:registerObjectID ( deserializer:createObject ( 'RUDOMesh' ), 0x02 ),
	[ 0x03 ] = deserializer:registerObjectID ( deserializer:createObject ( 'RUDOVertexBuffer' ), 0x03 ),
	[ 0x04 ] = deserializer:registerObjectID ( deserializer:createObject ( 'RUDOVertexFormat' ), 0x04 ),
	[ 0x05 ] = deserializer:registerObjectID ( deserializer:createObject ( 'RUDOIndexBuffer' ), 0x05 ),

}

init ( objects )

--Returning Root
return objects [ 0x01 ]
