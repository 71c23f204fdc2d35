--RUDO
local deserializer = ... or RUDODeserializer.new ()
local base64 = RUDODeserializer.base64Decode

local function init ( objects )

	--Initializing Tables
	local table

	table = objects [ 0x01 ]
	table.r = objects [ 0x02 ]

	table = objects [ 0x03 ]
	table [ 1 ]	= base64 ( 'AAAAAAAAAAAAAEBAAAAAAAAAQEAAAEBAAAAAAAAAQEA=' )

	deserializer:initObject ( objects [ 0x02 ], 'RUDORegion', nil, nil, objects [ 0x03 ]) --RUDORegion
end

--Declaring Objects
local objects = {

	--Declaring Tables
	[ 0x01 ] = {},
	[ 0x03 ] = {},

	--Declaring Instances
	[ 0x02 ] = deserializer:registerObjectID ( deserializer:createObject ( 'RUDORegion' ), 0x02 ),

}

init ( objects )

--Returning Root
return objects [ 0x01 ]
