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
	table.mTileWidth = 0
	table.mTileHeight = 0
	table.mWidth = 0
	table.mHeight = 0
	table.mShape = 0
	table.mRepeat = 0
	table.mData = 'AwA='
	table.mXOff = 0
	table.mYOff = 0
	table.mCellWidth = 1
	table.mCellHeight = 1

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
