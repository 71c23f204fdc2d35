-- The simulation classes as a game script uses them; sim_check.lua looks at
-- what the steps in between did.
events = {}
local function rec(name)
    return function(self, ...)
        events[#events + 1] = name .. (select("#", ...) > 0 and (" " .. table.concat({...}, " ")) or "")
        assert(type(self) == "userdata", "listeners get the object first")
    end
end

-- Nodes and groups
local timer = RUDOTimer.new()
assert(RUDONode.STATE_SCHEDULED == 2 and RUDOTimer.STATE_UPDATING == 3 and RUDOTimer.EVENT_NODE_PRE_UPDATE == 0)
local state, pending = timer:getNodeState()
assert(state == RUDONode.STATE_IDLE and pending == 0)
assert(timer:getNodeGroup() == RUDONodeMgr:getUpdateGroup())
timer:setNodeGroup()
assert(timer:getNodeGroup() ~= nil, "with checking on, the missing group is a mismatch")
RUDOLogMgr.setTypeCheckLuaParams(false)
timer:setNodeGroup()
assert(timer:getNodeGroup() == nil)
RUDOLogMgr.setTypeCheckLuaParams(true)
local group = RUDONodeGroup.new()
timer:setNodeGroup(group)
group = nil
collectgarbage()
collectgarbage()
assert(timer:getNodeGroup() ~= nil, "a node keeps the group it was given")
timer:setNodeGroup(RUDONodeMgr.getUpdateGroup())

local follower = RUDOTimer.new()
follower:setAttrLink(RUDOTimer.ATTR_TIME, timer)
local source, id = follower:getAttrLink(RUDOTimer.ATTR_TIME)
assert(source == timer and id == RUDOTimer.ATTR_TIME + 0x40000000, tostring(id))
follower:setNodeLink(timer)
assert(select("#", follower:getAttrLink(0x3fffffff)) == 1 and follower:getAttrLink(0x3fffffff) == timer)
assert(select("#", follower:getAttr(0x7fff0001)) == 0)
follower:setAttr(0x7fff0001, 3)
follower:clearAllLinks()
assert(follower:getAttrLink(RUDOTimer.ATTR_TIME) == nil)

timer:setListener(RUDONode.EVENT_NODE_PRE_UPDATE, rec("node-pre"))
timer:setListener(RUDONode.EVENT_NODE_POST_UPDATE, rec("node-post"))
timer:forceUpdate()
assert(timer:getNodeUpdateCount() == 1, "count " .. tostring(timer:getNodeUpdateCount()))
assert(select(1, timer:getNodeState()) == RUDONode.STATE_ACTIVE)
timer:setTime(0.5)
assert(timer:getAttr(RUDOTimer.ATTR_TIME) == 0.5)
RUDONodeMgr:update()
assert(select(1, timer:getNodeState()) == RUDONode.STATE_IDLE)

-- Actions: defaults, results, the tree
local action = RUDOAction.new()
for _, e in ipairs({"ACTION_PRE_UPDATE", "ACTION_POST_UPDATE", "START", "STOP", "POST_STOP"}) do
    action:setListener(RUDOAction["EVENT_" .. e], rec(e:lower()))
end
assert(action:start() == action)
assert(action:isActive() and not action:isBusy() and not action:isPaused(), "childless: done, so not busy")
local manager = action:getParent():getParent()
assert(manager:getClassName() == "RUDOActionTree")
assert(select("#", action:getChildren()) == 0)
local has, count = action:hasChildren()
assert(has == false and count == 0)
action:pause()
assert(action:isPaused())
action:pause(false)
assert(action:throttle(2) == action)

local kept = RUDOAction.new()
kept:setAutoStop()
kept:start()
kept:addChild(RUDOAction.new())
kept:pause()
kept:start()
assert(not kept:isPaused(), "start clears the pause")
has, count = kept:hasChildren()
assert(has and count == 1)
kept:clear()
assert(not kept:hasChildren())
kept:attach(kept)
assert(kept:getParent() == manager:getRoot(), "an action cannot be its own parent")

local tree = RUDOActionTree.new()
local root = tree:getRoot()
assert(tree:getRoot() == root)
root:detach()
assert(tree:getRoot() ~= root)
tree:start()
local host = RUDOAction.new()
host:setAutoStop(false)
host:start(tree:getRoot())
host:setListener(RUDOAction.EVENT_ACTION_PRE_UPDATE, function()
    if not started then
        started = RUDOAction.new()
        started:setAutoStop(false)
        started:start()
        startedUnder = started:getParent()
        expectedParent = tree:getRoot()
    end
end)

-- A timer nobody references runs to its end through the steps.
local span = RUDOTimer.new()
span:setSpan(0.05)
span:setListener(RUDOTimer.EVENT_TIMER_END_SPAN, rec("timer-end"))
span:start()
span = nil
collectgarbage()
print("SIM SETUP DONE")
