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
	table.mTileWidth = 2
	table.mTileHeight = 4
	table.mWidth = 3
	table.mHeight = 2
	table.mShape = 0
	table.mRepeat = 2
	table.mData = 'Y2RgYGACYmYIVgBSDKxADAA='
	table.mXOff = 0
	table.mYOff = 0
	table.mCellWidth = 2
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
