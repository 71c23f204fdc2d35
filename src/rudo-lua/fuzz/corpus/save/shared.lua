--RUDO
local deserializer = ... or RUDODeserializer.new ()
local base64 = RUDODeserializer.base64Decode

local function init ( objects )

	--Initializing Tables
	local table

	table = objects [ 0x01 ]
	table.b = objects [ 0x02 ]
	table.list = objects [ 0x05 ]
	table.self = objects [ 0x01 ]
	table [ objects [ 0x02 ]]	= 'table key'
	table.a = objects [ 0x02 ]

	table = objects [ 0x02 ]
	table [ 1 ]	= 1
	table [ 2 ]	= 2
	table [ 3 ]	= 3
	setmetatable ( table, objects [ 0x03 ])

	table = objects [ 0x03 ]
	table [ '__index' ] = objects [ 0x04 ]

	table = objects [ 0x04 ]
	table.inherited = 'yes'

	table = objects [ 0x05 ]
	table [ 1 ]	= objects [ 0x02 ]
	table [ 2 ]	= objects [ 0x06 ]

	table = objects [ 0x06 ]
	table [ 1 ]	= objects [ 0x02 ]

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

}

init ( objects )

--Returning Root
return objects [ 0x01 ]
