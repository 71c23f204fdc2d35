--RUDO
local deserializer = ... or RUDODeserializer.new ()
local base64 = RUDODeserializer.base64Decode

local function init ( objects )

	--Initializing Tables
	local table

	table = objects [ 0x01 ]
	table.ib = objects [ 0x02 ]
	table.va = objects [ 0x04 ]
	table.f = objects [ 0x06 ]
	table.vb = objects [ 0x05 ]

	table = objects [ 0x03 ]
	table.mTotalVBOs = 0
	table.mSize = 8
	table.mIndexSize = 4
	table.mData = 'Y2dgYOAEYgA='

	table = objects [ 0x07 ]
	table.mTotalVBOs = 0
	table.mSize = 16
	table.mData = 'Y2BosGdgYHAAIgeG/wz/AQ=='

	table = objects [ 0x08 ]
	table.mVertexSize = 16
	table.mAttributes = objects [ 0x09 ]
	table.mAttributeUseTable = objects [ 0x0C ]
	table.mTotalAttributes = 2

	table = objects [ 0x09 ]
	table [ 1 ]	= objects [ 0x0A ]
	table [ 2 ]	= objects [ 0x0B ]

	table = objects [ 0x0A ]
	table.mIndex = 0
	table.mType = 1879048404
	table.mNormalized = false
	table.mOffset = 0
	table.mSize = 3

	table = objects [ 0x0B ]
	table.mIndex = 1
	table.mType = 1879048408
	table.mNormalized = true
	table.mOffset = 12
	table.mSize = 4

	table = objects [ 0x0C ]
	table [ 117 ]	= objects [ 0x0D ]
	table [ 107 ]	= objects [ 0x0E ]
	table [ 99 ]	= objects [ 0x0F ]
	table [ 116 ]	= objects [ 0x10 ]
	table [ 120 ]	= objects [ 0x11 ]
	table [ 110 ]	= objects [ 0x12 ]
	table [ 105 ]	= objects [ 0x13 ]
	table [ 119 ]	= objects [ 0x14 ]

	table = objects [ 0x0D ]

	table = objects [ 0x0E ]

	table = objects [ 0x0F ]
	table [ 1 ]	= 1

	table = objects [ 0x10 ]

	table = objects [ 0x11 ]
	table [ 1 ]	= 0

	table = objects [ 0x12 ]

	table = objects [ 0x13 ]

	table = objects [ 0x14 ]

	table = objects [ 0x15 ]
	table.mVertexBuffers = objects [ 0x16 ]
	table.mTotalVAOs = 2
	table.mTotalVertexBuffers = 2

	table = objects [ 0x16 ]
	table [ 1 ]	= objects [ 0x17 ]
	table [ 2 ]	= objects [ 0x18 ]

	table = objects [ 0x17 ]

	table = objects [ 0x18 ]
	table.mBuffer = 5
	table.mFormat = 6

	deserializer:initObject ( objects [ 0x02 ], 'RUDOIndexBuffer', nil, nil, objects [ 0x03 ]) --RUDOIndexBuffer
	deserializer:initObject ( objects [ 0x04 ], 'RUDOVertexArray', nil, nil, objects [ 0x15 ]) --RUDOVertexArray
	deserializer:initObject ( objects [ 0x05 ], 'RUDOVertexBuffer', nil, nil, objects [ 0x07 ]) --RUDOVertexBuffer
	deserializer:initObject ( objects [ 0x06 ], 'RUDOVertexFormat', nil, nil, objects [ 0x08 ]) --RUDOVertexFormat
end

--Declaring Objects
local objects = {

	--Declaring Tables
	[ 0x01 ] = {},
	[ 0x03 ] = {},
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
	[ 0x18 ] = {},

	--Declaring Instances
	[ 0x02 ] = deserializer:registerObjectID ( deserializer:createObject ( 'RUDOIndexBuffer' ), 0x02 ),
	[ 0x04 ] = deserializer:registerObjectID ( deserializer:createObject ( 'RUDOVertexArray' ), 0x04 ),
	[ 0x05 ] = deserializer:registerObjectID ( deserializer:createObject ( 'RUDOVertexBuffer' ), 0x05 ),
	[ 0x06 ] = deserializer:registerObjectID ( deserializer:createObject ( 'RUDOVertexFormat' ), 0x06 ),

}

init ( objects )

--Returning Root
return objects [ 0x01 ]
