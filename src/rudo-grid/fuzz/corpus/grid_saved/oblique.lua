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
	table.mTileWidth = 12
	table.mTileHeight = 6
	table.mWidth = 2
	table.mHeight = 2
	table.mShape = 2
	table.mRepeat = 0
	table.mData = 'Y2BABQA='
	table.mXOff = 0
	table.mYOff = 0
	table.mCellWidth = 6
	table.mCellHeight = 6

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
