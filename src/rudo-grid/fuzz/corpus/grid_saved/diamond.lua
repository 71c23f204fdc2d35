--RUDO
local deserializer = ... or RUDODeserializer.new ()
local base64 = RUDODeserializer.base64Decode

local function init ( objects )

	--Initializing Tables
	local table

	table = objects [ 0x01 ]
	table.again = objects [ 0x02 ]
	table.g = objects [ 0x02 ]

	table = objects [ 0x03 ]
	table.mTileWidth = 16
	table.mTileHeight = 8
	table.mWidth = 4
	table.mHeight = 3
	table.mShape = 2147483649
	table.mRepeat = 0
	table.mData = 'Y2dgYGDHxA7s2MUZAA=='
	table.mXOff = 0
	table.mYOff = -2
	table.mCellWidth = 16
	table.mCellHeight = 4

	deserializer:initObject ( objects [ 0x02 ], 'RUDOGrid', nil, nil, objects [ 0x03 ]) --RUDOGrid
end

--Declaring Objects
local objects = {

	--Declaring Tables
	[ 0x01 ] = {},
	[ 0x03 ] = {},

	--Declaring Instances
	[ 0x02 ] = deserializer:registerObjectID ( deserializer:createObject ( 'RUDOGrid' ), 0x02 ),

}

init ( objects )

--Returning Root
return objects [ 0x01 ]
