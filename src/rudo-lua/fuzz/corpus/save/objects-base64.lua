--RUDO
local deserializer = ... or RUDODeserializer.new ()
local base64 = RUDODeserializer.base64Decode

local function init ( objects )

	--Initializing Tables
	local table

	table = objects [ 0x01 ]
	table.made = objects [ 0x02 ]
	table.log = objects [ 0x05 ]
	table.other = objects [ 0x07 ]
	table.list = objects [ 0x09 ]
	table.again = objects [ 0x02 ]

	table = objects [ 0x03 ]
	table.note = 'a field'

	table = objects [ 0x04 ]

	table = objects [ 0x06 ]

	table = objects [ 0x08 ]

	table = objects [ 0x09 ]
	table [ 1 ]	= objects [ 0x02 ]

	deserializer:initObject ( objects [ 0x02 ], 'RUDOSerializer', nil, objects [ 0x03 ], objects [ 0x04 ]) --RUDOSerializer
	deserializer:initObject ( RUDOLogMgr, 'RUDOLogMgr', nil, nil, objects [ 0x06 ]) --RUDOLogMgr
	deserializer:initObject ( objects [ 0x07 ], 'RUDODeserializer', nil, nil, objects [ 0x08 ]) --RUDODeserializer
end

--Declaring Objects
local objects = {

	--Declaring Tables
	[ 0x01 ] = {},
	[ 0x03 ] = {},
	[ 0x04 ] = {},
	[ 0x06 ] = {},
	[ 0x08 ] = {},
	[ 0x09 ] = {},

	--Declaring Instances
	[ 0x02 ] = deserializer:registerObjectID ( deserializer:createObject ( 'RUDOSerializer' ), 0x02 ),
	[ 0x07 ] = deserializer:registerObjectID ( deserializer:createObject ( 'RUDODeserializer' ), 0x07 ),

}

init ( objects )

--Returning Root
return objects [ 0x01 ]
