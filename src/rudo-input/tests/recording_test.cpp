// Recording and playback: the recording is the drained records byte for
// byte; playing it back reproduces the sensors' callbacks and states; a
// hostile recording is read safely.
#include "InputTestFixture.h"

#include <random>

#include "rudo-data/RUDOStreams.h"

namespace {

// Notes begin with the name of their source, so one log shows the order across sensors. The event
// callback notes kind 0 alone, which keeps a stopped playback's report out of these logs.
const char* kCallbacks =
    "RUDOInputMgr.setEventCallback(function(kind, t) if kind == 0 then note('event', t) end end)\n"
    "d.keyboard:setKeyCallback(function(k, down) note('key', k, down) end)\n"
    "d.keyboard:setCharCallback(function(c) note('char', c) end)\n"
    "d.keyboard:setEditCallback(function(t, s, l) note('edit', t, s, l) end)\n"
    "d.mouseLeft:setCallback(function(down) note('left', down) end)\n"
    "d.mouseWheel:setCallback(function(v) note('wheel', v) end)\n"
    "d.pointer:setCallback(function(x, y) note('pointer', x, y) end)";

// Sums up the state a replay must restore: keys 4 and 5, the left button, the wheel value, and the
// pointer's place and time stamp.
const char* kState =
    "local k = d.keyboard local x, y = d.pointer:getLoc()\n"
    "return table.concat({tostring(k:keyIsDown(4)), tostring(k:keyIsDown(5)), tostring(d.mouseLeft:isDown()),\n"
    "  d.mouseWheel:getValue(), x, y, d.pointer:getTimestamp()}, ' ')";

// Turns pairs of hex digits into bytes and drops an odd last character. std::stoi throws when a
// pair does not start with a hex digit.
std::vector<uint8_t> FromHex(const std::string& hex) {
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes.push_back(uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

}  // namespace

class InputRecording : public InputTest {
protected:
    // Device 0 anew, as the host builds it, with the callbacks set again.
    void Rebuild() {
        // Setting a device again leaves it without sensors, so the slots are reserved and filled
        // anew. Just four are filled; slot 7, among others, stays empty, which the tests of empty
        // slots rely on.
        input->SetDevice(0, "device");
        input->ReserveSensors(0, 9);
        input->SetSensor<RUDOKeyboardSensor>(0, KEYBOARD, "keyboard");
        input->SetSensor<RUDOPointerSensor>(0, POINTER, "pointer");
        input->SetSensor<RUDOButtonSensor>(0, MOUSE_LEFT, "mouseLeft");
        input->SetSensor<RUDOWheelSensor>(0, WHEEL, "mouseWheel");
        // The script's d still refers to the old device and has to be fetched again before
        // kCallbacks uses it, as the new sensors start without callbacks.
        ASSERT_EQ(Run("d = RUDOInputMgr.device"), 0);
        ASSERT_EQ(Run(kCallbacks), 0);
    }
    // Plays `bytes` back through a fresh device 0.
    std::string Play(const std::vector<uint8_t>& bytes) {
        // Returns the notes of a single update. The stream stays set as recorder and playback
        // stays on, so the caller can look at the cursor and then has to switch both off before
        // queueing live input.
        Rebuild();
        playback = new RUDOMemStream;
        playback->SetChunkSize(64);
        if (!bytes.empty()) playback->WriteBytes(bytes.data(), bytes.size());
        playback->SetCursor(0);
        input->SetRecorder(playback);
        input->SetPlayback(true);
        // Empties the log, so what is returned comes from the update below alone.
        TakeLog();
        input->Update(0);
        return TakeLog();
    }
    RUDOMemStream* playback = nullptr;  // held by the manager
};

// Runs a live session over four updates, with discarded and deferred records among them, then
// checks the recording three ways: against the queue's bytes, through a separate Python decoder,
// and by playing it into new sensors.
TEST_F(InputRecording, PlaybackReproducesTheRecordedRun) {
    JBTEST_REQUIRE_PYTHON("struct");
    RUDOMemStream* recording = new RUDOMemStream;
    input->SetRecorder(recording);
    ASSERT_EQ(Run(kCallbacks), 0);
    ASSERT_EQ(Run("RUDOInputMgr.autoTimestamp(true)"), 0);
    std::vector<uint8_t> written;
    // Copies the queue just before it is drained, as the manager is itself the stream that holds
    // it. While deferred, the update leaves the records queued; copying them then would count them
    // twice, as the next call copies them again.
    auto update = [&] {
        if (!input->IsDeferred()) {
            std::vector<uint8_t> queued = Bytes(*input);
            written.insert(written.end(), queued.begin(), queued.end());
        }
        input->Update(1 / 64.0);
        // Steps of 1/64 are exact in binary, so the time stamps can be compared as text. They
        // count from the clock's start at 1000: 0.125, then 0.140625, 0.15625 and 0.171875.
        Clock() += 1 / 64.0;
    };
    Clock() += 0.125;
    RUDOKeyboardSensor::EnqueueKeyEvent(0, KEYBOARD, 4, true);
    // One string becomes two records, characters 97 and 233.
    RUDOKeyboardSensor::EnqueueCharEvent(0, KEYBOARD, "a\xc3\xa9");
    RUDOPointerSensor::EnqueuePointerEvent(0, POINTER, 5, 6);
    update();
    RUDOButtonSensor::EnqueueButtonEvent(0, MOUSE_LEFT, true);
    RUDOWheelSensor::EnqueueWheelEvent(0, WHEEL, 2.5f);
    // The record carries all 32 bytes, so the decoder shows 6b61 and 60 zero digits, while the
    // callback gets just "ka".
    char composition[32] = "ka";
    RUDOKeyboardSensor::EnqueueEditEvent(0, KEYBOARD, composition, 2, 0, 32);
    update();
    // Discarded records are never recorded.
    RUDOKeyboardSensor::EnqueueKeyEvent(0, KEYBOARD, 9, true);
    // The discard comes before the next copy of the queue, so key 9 is missing from `written` as
    // well as from the recording.
    ASSERT_EQ(Run("RUDOInputMgr.discardEvents()"), 0);
    // Deferred records are recorded when they are finally drained.
    ASSERT_EQ(Run("RUDOInputMgr.deferEvents(true)"), 0);
    // These two are stamped when queued, at 0.15625, and keep that time although they are drained
    // an update later.
    RUDOKeyboardSensor::EnqueueKeyEvent(0, KEYBOARD, 5, true);
    RUDOKeyboardSensor::EnqueueKeyEvent(0, KEYBOARD, 4, false);
    update();
    ASSERT_EQ(Run("RUDOInputMgr.deferEvents(false)"), 0);
    RUDOPointerSensor::EnqueuePointerEvent(0, POINTER, -1, 0.5f);
    RUDOWheelSensor::EnqueueWheelEvent(0, WHEEL, -1);
    update();
    const std::string live = TakeLog();
    const std::string liveState = Eval(kState);

    // Byte for byte what was drained, and what an independent reader finds in it.
    std::vector<uint8_t> recorded = Bytes(*recording);
    EXPECT_EQ(Hex(recorded), Hex(written));
    std::string decoded;
    ASSERT_EQ(jbtest::RunPython(std::string(JB_TEST_DIR) + "/input_records.py", {Hex(recorded)}, &decoded), 0);
    EXPECT_EQ(decoded,
              "0 0 0.125 key 4 1\n"
              "0 0 0.125 char 97\n"
              "0 0 0.125 char 233\n"
              "0 2 0.125 pointer 5.0 6.0\n"
              "0 3 0.140625 button 1\n"
              "0 6 0.140625 wheel 2.5\n"
              "0 0 0.140625 edit 2 0 6b61" +
                  std::string(60, '0') +
                  "\n"
                  "0 0 0.15625 key 5 1\n"
                  "0 0 0.15625 key 4 0\n"
                  "0 2 0.171875 pointer -1.0 0.5\n"
                  "0 6 0.171875 wheel -1.0\n");

    // Played back into new sensors: the same callbacks in the same order,
    // with the recorded time stamps, all in one update.
    const std::string replayed = Play(recorded);
    // The live run took four updates and the replay takes one, so equal logs, event notes
    // included, mean that the notes follow the records and not the number of updates.
    EXPECT_EQ(replayed, live);
    EXPECT_EQ(Eval(kState), liveState);
    // The wheel value adds up over records: 2.5 - 1 = 1.5. Key 4 was released and key 5 is still
    // held, and the pointer has the place and time of its last record.
    EXPECT_EQ(liveState, "false true true 1.5 -1 0.5 0.171875");
    // Live input is refused while playing back; later updates find nothing left.
    EXPECT_FALSE(RUDOButtonSensor::EnqueueButtonEvent(0, MOUSE_LEFT, false));
    input->Update(0);
    EXPECT_EQ(TakeLog(), "");
    EXPECT_EQ(playback->GetCursor(), playback->GetLength());
}

TEST_F(InputRecording, PlaybackWithoutRecorderDoesNothing) {
    ASSERT_EQ(Run(kCallbacks), 0);
    // This callback notes every kind, so an event call of another kind would show up too.
    ASSERT_EQ(Run("RUDOInputMgr.setEventCallback(function(kind) note('event', kind) end) RUDOInputMgr.playback()"), 0);
    EXPECT_TRUE(input->IsPlayback());
    // Playback mode alone refuses live input, even with no recorder to play from.
    EXPECT_FALSE(RUDOKeyboardSensor::EnqueueKeyEvent(0, KEYBOARD, 4, true));
    input->Update(0);
    EXPECT_EQ(TakeLog(), "") << "not even the finishing call";
    ASSERT_EQ(Run("RUDOInputMgr.playback(false)"), 0);
    EXPECT_TRUE(RUDOKeyboardSensor::EnqueueKeyEvent(0, KEYBOARD, 4, true));
}

TEST_F(InputRecording, HostileRecordingsAreReadSafely) {
    JBTEST_REQUIRE_PYTHON("struct");
    // A header is 10 bytes: device, sensor and an 8-byte time. A refused record leaves the cursor
    // at its start: 13 bytes of it and 11 of the button record behind it make 24. Values cut off
    // by the end read as 0, so the pointer gets 1.5,0 and the wheel 0.
    struct Case {
        const char* what;
        const char* python;  // an expression giving the recording's bytes
        const char* log;
        uint64_t cursorFromEnd;  // where the recorder's cursor is left, counted from its end
    } cases[] = {
        {"a key id outside the table is ignored",
         "h(0, 0) + struct.pack('<IIB', 0, 600, 1) + h(0, 0) + struct.pack('<IIB', 0, 7, 1)", "key,7,true", 0},
        {"an edit record claiming more text than is left",
         "h(0, 0) + struct.pack('<IIII', 2, 0, 3, 0xFFFFFFFF) + b'abc'", "edit,abc,0,3", 0},
        {"a record for an empty slot stops the drain there",
         "h(0, 3) + b'\\x01' + h(3, 0) + b'\\x01\\x02\\x03' + h(0, 3) + b'\\x00'", "left,true", 24},
        {"a record for an empty sensor slot as well", "h(0, 7) + b'\\x01'", "", 11},
        {"a record cut short in its header", "h(0, 6)[:7]", "wheel,0", 0},
        {"a record cut short in its payload", "h(0, 2) + struct.pack('<f', 1.5)", "pointer,1.5,0", 0},
        {"an unknown keyboard kind reads nothing more", "h(0, 0) + struct.pack('<I', 9) + h(0, 3) + b'\\x01'",
         "left,true", 0},
    };
    for (const Case& c : cases) {
        std::string hex;
        // h packs a header with time 0; the case's expression is put inside the print, and its
        // bytes come back as hex.
        ASSERT_EQ(jbtest::RunPythonCode(std::string("import struct\n"
                                                    "def h(dev, sen): return struct.pack('<BBd', dev, sen, 0.0)\n"
                                                    "print((") +
                                            c.python + ").hex())\n",
                                        {}, &hex),
                  0)
            << c.what;
        std::vector<uint8_t> bytes = FromHex(hex);
        std::string log = Play(bytes);
        // The notes of the records, without the event callback's.
        std::string notes;
        // Walks the log line by line. The last line has no line break, so its end is the log's
        // size, and start = end + 1 then ends the loop.
        for (size_t start = 0; start < log.size();) {
            size_t end = log.find('\n', start);
            if (end == std::string::npos) end = log.size();
            std::string line = log.substr(start, end - start);
            if (line.rfind("event", 0) != 0) notes += (notes.empty() ? "" : "\n") + line;
            start = end + 1;
        }
        EXPECT_EQ(notes, c.log) << c.what;
        // Read before the recorder is cleared, since the manager holds the stream.
        EXPECT_EQ(playback->GetLength() - playback->GetCursor(), c.cursorFromEnd) << c.what;
        input->SetPlayback(false);
        input->SetRecorder(nullptr);
    }
}

// A record has no length field; the sensor that parses it determines where it ends. Without a
// sensor for the second record the start of the third cannot be found, so the left button's
// release is lost with it.
TEST_F(InputRecording, LiveRecordForAReplacedDeviceDropsTheRestOfTheQueue) {
    input->SetDevice(1, "pad");
    input->ReserveSensors(1, 1);
    input->SetSensor<RUDOButtonSensor>(1, 0, "b");
    ASSERT_EQ(Run(kCallbacks), 0);
    RUDOButtonSensor::EnqueueButtonEvent(0, MOUSE_LEFT, true);
    RUDOButtonSensor::EnqueueButtonEvent(1, 0, true);
    RUDOButtonSensor::EnqueueButtonEvent(0, MOUSE_LEFT, false);
    input->SetDevice(1, "pad");  // unplugged and plugged again: no sensors yet
    RUDOMemStream* recording = new RUDOMemStream;
    input->SetRecorder(recording);
    input->Update(0);
    EXPECT_EQ(TakeLog(), "left,true\nevent,0");
    EXPECT_TRUE(input->WasDrainStopped());
    EXPECT_EQ(input->GetLength(), 0u) << "the unreadable rest is dropped";
    // A button record is the 10-byte header and 1 byte of state. The refused record and the one
    // behind it add nothing to the recording.
    EXPECT_EQ(recording->GetLength(), 11u) << "only the record parsed is recorded";
    // The next record starts an empty queue, so the stop does not carry over to later updates.
    RUDOButtonSensor::EnqueueButtonEvent(0, MOUSE_LEFT, false);
    input->Update(0);
    EXPECT_EQ(TakeLog(), "left,false\nevent,0");
}

TEST_F(InputRecording, ScriptsRecordIntoAFileAndPlayItBack) {
    JBTEST_REQUIRE_PYTHON("struct");
    // The script creates the stream itself, so its class has to be registered before
    // RUDOFileStream.new is called.
    RUDORegisterLuaClasses<RUDOFileStream, RUDOMemStream>();
    const std::string path = dir.file("session.rec");
    ASSERT_EQ(Run(kCallbacks), 0);
    ASSERT_EQ(Run(("f = RUDOFileStream.new() assert(f:open('" + path +
                   "', RUDOFileStream.WRITE))\n"
                   "RUDOInputMgr.setRecorder(f)")
                      .c_str()),
              0);
    RUDOKeyboardSensor::EnqueueKeyEvent(0, KEYBOARD, 44, true);
    RUDOPointerSensor::EnqueuePointerEvent(0, POINTER, 0.5f, 8);
    input->Update(0);
    RUDOButtonSensor::EnqueueButtonEvent(0, MOUSE_LEFT, true);
    input->Update(0);
    const std::string live = TakeLog();
    // Recording is ended first and the file closed after it, so the decoder below opens a finished
    // file.
    ASSERT_EQ(Run("RUDOInputMgr.setRecorder() f:close() f = nil"), 0);
    EXPECT_EQ(input->GetRecorder(), nullptr);
    std::string decoded;
    // The first argument is the folder input_records is imported from, the second the recorded
    // file.
    ASSERT_EQ(jbtest::RunPythonCode("import sys\n"
                                    "sys.path.insert(0, sys.argv[1])\n"
                                    "import input_records\n"
                                    "print('\\n'.join(input_records.decode(open(sys.argv[2], 'rb').read())))\n",
                                    {JB_TEST_DIR, path}, &decoded),
              0);
    // The clock stands still in this test, so the three records have time 0.
    EXPECT_EQ(decoded, "0 0 0.0 key 44 1\n0 2 0.0 pointer 0.5 8.0\n0 3 0.0 button 1\n");

    // Read back through a script stream and played into new sensors.
    Rebuild();
    ASSERT_EQ(Run(("f = RUDOFileStream.new() assert(f:open('" + path +
                   "', RUDOFileStream.READ))\n"
                   "RUDOInputMgr.setRecorder(f) RUDOInputMgr.playback(true)")
                      .c_str()),
              0);
    TakeLog();
    input->Update(0);
    // Two live updates are replayed by one, and the notes still have to match.
    EXPECT_EQ(TakeLog(), live);
    EXPECT_EQ(Eval("return tostring(d.keyboard:keyIsDown(44)) .. tostring(d.mouseLeft:isDown())"), "truetrue");
}

// A stream passed to setRecorder is kept by the manager; anything else, or nothing, clears the
// recorder instead of leaving the old one in place.
TEST_F(InputRecording, SetRecorderTakesOnlyStreams) {
    RUDORegisterLuaClasses<RUDOMemStream>();
    ASSERT_EQ(Run("s = RUDOMemStream.new() RUDOInputMgr.setRecorder(s)"), 0);
    ASSERT_NE(input->GetRecorder(), nullptr);
    // The manager holds the stream: the script may drop it.
    ASSERT_EQ(Run("s = nil collectgarbage() collectgarbage()"), 0);
    RUDOButtonSensor::EnqueueButtonEvent(0, MOUSE_LEFT, true);
    input->Update(0);
    // Recording still works after the script's reference is gone and collected: one button record,
    // 10 + 1 bytes.
    EXPECT_EQ(input->GetRecorder()->GetLength(), 11u);
    BeginCapture();
    // A wrong object type is logged but is no Lua error: Run still returns 0, and the recorder set
    // before is cleared.
    ASSERT_EQ(Run("RUDOInputMgr.setRecorder(RUDOInputMgr.device)"), 0);
    std::string log = EndCapture();
    EXPECT_NE(log.find("Bad cast at position 1: unexpected 'RUDOInputDevice'"), std::string::npos) << log;
    EXPECT_EQ(input->GetRecorder(), nullptr);
    // The colon form passes the RUDOInputMgr table itself as the first argument, which is no
    // stream either.
    struct Case {
        const char* code;
    } cases[] = {{"RUDOInputMgr.setRecorder()"}, {"RUDOInputMgr.setRecorder(42)"}, {"RUDOInputMgr:setRecorder()"}};
    for (const Case& c : cases) {
        // A recorder is set again before each call, so the null after it shows that this call
        // cleared it.
        ASSERT_EQ(Run("RUDOInputMgr.setRecorder(RUDOMemStream.new())"), 0);
        ASSERT_NE(input->GetRecorder(), nullptr);
        ASSERT_EQ(Run(c.code), 0);
        EXPECT_EQ(input->GetRecorder(), nullptr) << c.code;
    }
}

TEST_F(InputRecording, RandomPayloadsNeverReadOutsideTheRecording) {
    // Records for the filled slots with payloads of random bytes and random
    // lengths: whatever a sensor makes of them, every read stays inside the
    // stream (the sanitizers watch) and the drain ends.
    const uint8_t slots[] = {KEYBOARD, POINTER, MOUSE_LEFT, WHEEL};
    // The fixed seed gives the same 200 recordings on each run, so a failure can be repeated.
    std::mt19937 rng(7);
    for (int round = 0; round < 200; ++round) {
        std::vector<uint8_t> bytes;
        const int records = 1 + int(rng() % 20);
        for (int r = 0; r < records; ++r) {
            bytes.push_back(0);
            bytes.push_back(slots[rng() % 4]);
            // The time stamp is random as well, so its 8 bytes can form any double, infinities and
            // NaN included.
            for (int i = 0; i < 8; ++i) bytes.push_back(uint8_t(rng()));
            // Keyboard kinds 0-2 are likely, so edit lengths come from random bytes.
            if (rng() % 2) {
                // About half the payloads start with a little-endian u32 from 0 to 3; the three
                // zeros are its upper bytes. Kind 3 lies outside the keyboard's kinds.
                bytes.push_back(uint8_t(rng() % 4));
                bytes.insert(bytes.end(), {0, 0, 0});
            }
            // Between 0 and 23 bytes follow, often more or fewer than the sensor reads, so the
            // drain may take its next header from the middle of a payload.
            const int extra = int(rng() % 24);
            for (int i = 0; i < extra; ++i) bytes.push_back(uint8_t(rng()));
        }
        Play(bytes);
        EXPECT_LE(playback->GetCursor(), playback->GetLength());
        input->SetPlayback(false);
        input->SetRecorder(nullptr);
    }
}

// Covers the skipping of edit text, where the earlier case with too much claimed text has a
// callback to receive it. The skip has to stop at the recording's end.
TEST_F(InputRecording, OverlongEditTextWithoutCallbackEndsTheRecording) {
    std::vector<uint8_t> bytes(10, 0);  // device 0, keyboard, time 0
    // Four little-endian u32 values: kind 2, start 0, length 0 and a text size of 0xFFFFFFFF.
    const uint8_t edit[16] = {2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 0xff, 0xff};
    bytes.insert(bytes.end(), edit, edit + 16);
    // A button record after it is part of the claimed text, not a record.
    const uint8_t button[11] = {0, MOUSE_LEFT, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    bytes.insert(bytes.end(), button, button + 11);
    Rebuild();
    // Play cannot be used here: it calls Rebuild, which would set the edit callback again just
    // before the update.
    ASSERT_EQ(Run("d.keyboard:setEditCallback(nil)"), 0);
    playback = new RUDOMemStream;
    playback->WriteBytes(bytes.data(), bytes.size());
    playback->SetCursor(0);
    input->SetRecorder(playback);
    input->SetPlayback(true);
    TakeLog();
    input->Update(0);
    // No "left" note: the button's 11 bytes were skipped as text.
    EXPECT_EQ(TakeLog(), "event,0");
    EXPECT_EQ(playback->GetCursor(), playback->GetLength());
}

// A playback that cannot go on to its recording's end says so once: a log
// line and the event callback's PLAYBACK_STOPPED with where and why.
TEST_F(InputRecording, PlaybackStoppingEarlyIsReportedOnce) {
    JBTEST_REQUIRE_PYTHON("struct");
    // The position in a note is where the unfinished record starts, not where reading ended: 11 is
    // the size of the complete button record before it, and the edit record is the first, so it
    // gives 0.
    struct Case {
        const char* what;
        const char* python;  // the recording's bytes
        const char* stop;    // the callback's note, "" for none
    } cases[] = {
        {"complete", "h(0, 3) + b'\\x01' + h(0, 3) + b'\\x00'", ""},
        {"a record for an empty slot", "h(0, 3) + b'\\x01' + h(0, 7) + b'\\x01'",
         "stopped,11,a record for an input slot that has no sensor"},
        {"cut short in a payload", "h(0, 3) + b'\\x01' + h(0, 2) + struct.pack('<f', 1.5)",
         "stopped,11,the recording ends inside a record"},
        {"cut short in a header", "h(0, 3) + b'\\x01' + h(0, 6)[:7]", "stopped,11,the recording ends inside a record"},
        {"an edit record claiming more text than is left",
         "h(0, 0) + struct.pack('<IIII', 2, 0, 3, 0xFFFFFFFF) + b'abc'", "stopped,0,the recording ends inside a record"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string hex;
        ASSERT_EQ(jbtest::RunPythonCode(std::string("import struct\n"
                                                    "def h(dev, sen): return struct.pack('<BBd', dev, sen, 0.0)\n"
                                                    "print((") +
                                            c.python + ").hex())\n",
                                        {}, &hex),
                  0);
        std::vector<uint8_t> bytes = FromHex(hex);
        Rebuild();
        // Replaces the event callback that Rebuild set, so a stop is noted with its position and
        // reason and kind 0 is left out.
        ASSERT_EQ(Run("RUDOInputMgr.setEventCallback(function(kind, at, why)\n"
                      "  if kind == RUDOInputMgr.PLAYBACK_STOPPED then note('stopped', at, why) end end)"),
                  0);
        playback = new RUDOMemStream;
        playback->WriteBytes(bytes.data(), bytes.size());
        playback->SetCursor(0);
        input->SetRecorder(playback);
        input->SetPlayback(true);
        TakeLog();
        BeginCapture();
        input->Update(0);
        input->Update(0);  // the same stop again: not reported twice
        std::string logged = EndCapture();
        // The stop's notes, without the sensors' (the records parsed before it).
        std::string notes, all = TakeLog();
        for (size_t start = 0; start < all.size();) {
            size_t end = all.find('\n', start);
            if (end == std::string::npos) end = all.size();
            std::string note = all.substr(start, end - start);
            // Keeps the notes that start with "stopped". Two stops would give two lines and fail
            // the comparison below.
            if (note.rfind("stopped", 0) == 0) notes += (notes.empty() ? "" : "\n") + note;
            start = end + 1;
        }
        EXPECT_EQ(notes, c.stop);
        const std::string line = "input playback stopped at byte ";
        size_t first = logged.find(line);
        // An empty expected note stands for a recording played to its end, where neither a log
        // line nor a stop reason may appear.
        if (*c.stop) {
            ASSERT_NE(first, std::string::npos) << logged;
            // Searching on from just behind the first match finds a second report, which the
            // second update would add if the stop were not remembered.
            EXPECT_EQ(logged.find(line, first + 1), std::string::npos) << "one line: " << logged;
            EXPECT_NE(logged.find(" of " + std::to_string(bytes.size()) + ": "), std::string::npos) << logged;
            EXPECT_NE(input->GetPlaybackStop(), RUDOInputMgr::DRAIN_COMPLETE);
        } else {
            EXPECT_EQ(first, std::string::npos) << logged;
            EXPECT_EQ(input->GetPlaybackStop(), RUDOInputMgr::DRAIN_COMPLETE);
        }
        input->SetPlayback(false);
        input->SetRecorder(nullptr);
        // Switching playback off and clearing the recorder also resets the stop reason, so the
        // next case does not start with the one from this recording.
        EXPECT_EQ(input->GetPlaybackStop(), RUDOInputMgr::DRAIN_COMPLETE) << "a new playback starts afresh";
    }
}
