--RUDO
local deserializer = ... or RUDODeserializer.new ()
local base64 = RUDODeserializer.base64Decode

local function init ( objects )

	--Initializing Tables
	local table

	table = objects [ 0x01 ]
	table [ 1 ]	= objects [ 0x02 ]
	table [ 2 ]	= objects [ 0x05 ]

	table = objects [ 0x02 ]
	table [ 1 ]	= objects [ 0x03 ]

	table = objects [ 0x03 ]
	table [ 1 ]	= objects [ 0x04 ]

	table = objects [ 0x04 ]
	table [ 1 ]	= 'deep'

	table = objects [ 0x05 ]
	table.x = objects [ 0x06 ]

	table = objects [ 0x06 ]
	table.y = objects [ 0x07 ]

	table = objects [ 0x07 ]
	table.z = objects [ 0x08 ]

	table = objects [ 0x08 ]

end

--Declaring Objects
local objects = {

	--Declaring Tables
	[ 0x01 ] = {},
	[ 0x02 ] = {},
	[ 0x03 ] = {},
	[ 0x04 ] = {},
	[ 0x05 ] = {},
	[ 0x06 ] = {},
	[ 0x07 ] = {},
	[ 0x08 ] = {},

}

init ( objects )

--Returning Root
return objects [ 0x01 ]
