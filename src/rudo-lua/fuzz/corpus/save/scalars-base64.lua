--RUDO
local deserializer = ... or RUDODeserializer.new ()
local base64 = RUDODeserializer.base64Decode

local function init ( objects )

	--Initializing Tables
	local table

	table = objects [ 0x01 ]
	table [ '' ] = 'empty'
	table [ true ]	= false
	table.i = -7
	table.s = base64 ( 'aXQncyAicXVvdGVkIgoA/w==' )
	table.t = true
	table.f = false
	table.inf = 1/0
	table.ninf = -1/0
	table.nan = 0/0
	table.big = 9007199254740994
	table.n = 1.5
	table [ 2.5 ]	= 'half'
	table.tiny = 4.9406564584125e-324

end

--Declaring Objects
local objects = {

	--Declaring Tables
	[ 0x01 ] = {},

}

init ( objects )

--Returning Root
return objects [ 0x01 ]
