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
	table.mHeight = 3
	table.mShape = 2147483651
	table.mRepeat = 1
	table.mXOff = 5
	table.mYOff = -4.3301267623901367
	table.mCellWidth = 30
	table.mCellHeight = 8.6602535247802734
	table.mTileWidth = 20
	table.mTileHeight = 17.320507049560547
	table.mWidth = 4

	deserializer:initObject ( objects [ 0x02 ], 'RUDOGridSpace', nil, nil, objects [ 0x03 ]) --RUDOGridSpace
end

--Declaring Objects
local objects = {

	--Declaring Tables
	[ 0x01 ] = {},
	[ 0x03 ] = {},

	--Declaring Instances
	[ 0x02 ] = deserializer:registerObjectID ( deserializer:createObject ( 'RUDOGridSpace' ), 0x02 ),

}

init ( objects )

--Returning Root
return objects [ 0x01 ]
