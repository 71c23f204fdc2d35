--RUDO
local deserializer = ... or RUDODeserializer.new ()
local base64 = RUDODeserializer.base64Decode

local function init ( objects )

	--Initializing Tables
	local table

	table = objects [ 0x01 ]
	table.m = objects [ 0x02 ]

	table = objects [ 0x05 ]
	table.mTotalVBOs = 0
	table.mSize = 72
	table.mData = 'Y2AAAUYw5EJiMwB5jAwQsI8IAAA='

	table = objects [ 0x06 ]
	table.mVertexSize = 24
	table.mAttributes = objects [ 0x07 ]
	table.mAttributeUseTable = objects [ 0x0B ]
	table.mTotalAttributes = 3

	table = objects [ 0x07 ]
	table [ 1 ]	= objects [ 0x08 ]
	table [ 2 ]	= objects [ 0x09 ]
	table [ 3 ]	= objects [ 0x0A ]

	table = objects [ 0x08 ]
	table.mIndex = 0
	table.mType = 1879048407
	table.mNormalized = false
	table.mOffset = 0
	table.mSize = 2

	table = objects [ 0x09 ]
	table.mIndex = 1
	table.mType = 1879048404
	table.mNormalized = false
	table.mOffset = 4
	table.mSize = 3

	table = objects [ 0x0A ]
	table.mIndex = 2
	table.mType = 1879048404
	table.mNormalized = false
	table.mOffset = 16
	table.mSize = 2

	table = objects [ 0x0B ]
	table [ 117 ]	= objects [ 0x0C ]
	table [ 107 ]	= objects [ 0x0D ]
	table [ 99 ]	= objects [ 0x0E ]
	table [ 116 ]	= objects [ 0x0F ]
	table [ 120 ]	= objects [ 0x10 ]
	table [ 110 ]	= objects [ 0x11 ]
	table [ 105 ]	= objects [ 0x12 ]
	table [ 119 ]	= objects [ 0x13 ]

	table = objects [ 0x0C ]

	table = objects [ 0x0D ]

	table = objects [ 0x0E ]

	table = objects [ 0x0F ]
	table [ 1 ]	= 2

	table = objects [ 0x10 ]
	table [ 1 ]	= 0

	table = objects [ 0x11 ]
	table [ 1 ]	= 1

	table = objects [ 0x12 ]

	table = objects [ 0x13 ]

	table = objects [ 0x14 ]
	table.mPenWidth = 1
	table.mVertexBuffers = objects [ 0x15 ]
	table.mIndexBuffer = 0
	table.mTotalElements = 9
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
	deserializer:initObject ( objects [ 0x03 ], 'RUDOVertexBuffer', nil, nil, objects [ 0x05 ]) --RUDOVertexBuffer
	deserializer:initObject ( objects [ 0x04 ], 'RUDOVertexFormat', nil, nil, objects [ 0x06 ]) --RUDOVertexFormat
end

--Declaring Objects
local objects = {

	--Declaring Tables
	[ 0x01 ] = {},
	[ 0x05 ] = {},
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

}

init ( objects )

--Returning Root
return objects [ 0x01 ]
