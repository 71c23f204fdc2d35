-- An HTTP endpoint a game answers: a tool or a browser on the same machine
-- asks the running game for its score, or greets it. Only this machine can
-- reach it (127.0.0.1); the port is 8080, or EXAMPLE_PORT when set.
--
-- Each request reaches the script in a simulation step, through the
-- server's EVENT_HANDLE_REQUEST listener:
--     listener(server, method, uri, query, headers) -> status, content type, body
-- (query is the text after "?", or nil). A nil status leaves the request
-- to the server, which answers 404: it serves no files unless given a
-- "document_root".

local W, H = 320, 240
RUDOSim.openWindow("http", W, H)
local viewport = RUDOViewport.new()
viewport:setSize(W, H)
viewport:setScale(W, H)
local layer = RUDOPartitionViewLayer.new()
layer:setViewport(viewport)
layer:setClearColor(0.1, 0.1, 0.2, 1)
RUDORenderMgr.setRender({layer})

local score = 0
RUDOSim.setListener(RUDOSim.EVENT_STEP, function() score = score + 1 end)

local port = os.getenv("EXAMPLE_PORT") or "8080"
local server = KESPHttpServer.new()
server:setListener(KESPHttpServer.EVENT_HANDLE_REQUEST, function(_, method, uri, query, headers)
    print(string.format("http: %s %s %s", method, uri, query or "-"))
    if method == "GET" and uri == "/score" then
        return 200, "application/json", RUDOJsonParser.encode({score = score, steps = score})
    elseif method == "GET" and uri == "/hello" then
        local name = query and query:match("name=(%w+)") or "stranger"
        return 200, "text/plain", "hello " .. name .. "\n"
    end
    return nil                               -- 404 from the server
end)
server:start({listening_ports = "127.0.0.1:" .. port})   -- options are strings
print("http: listening on 127.0.0.1:" .. port)
