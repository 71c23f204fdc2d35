// Records byte for byte, decoded by an independent struct reader; the
// acceptance checks of the header; time stamps.
#include "InputTestFixture.h"

namespace {

// Runs input_records.py on the bytes as hex and returns what it prints, so the layout is checked
// by a reader that shares no code with the writers. A nonzero exit code comes back as a marked
// string with the script's output, which makes the caller's comparison fail and show the reason.
std::string Decode(const std::vector<uint8_t>& bytes) {
    std::string out;
    int rc = jbtest::RunPython(std::string(JB_TEST_DIR) + "/input_records.py", {InputTest::Hex(bytes)}, &out);
    return rc == 0 ? out : "<decode failed: " + out + ">";
}

}  // namespace

// No update runs here, so every accepted record stays queued and the final comparison covers the
// whole queue in the order of the calls. A refused call that still wrote bytes would therefore
// show up too. Each decoded line starts with device, sensor and time stamp.
TEST_F(InputTest, EveryPayloadHasItsLayout) {
    JBTEST_REQUIRE_PYTHON("struct");
    // 511 is the last key accepted and 512 the first refused, which pins both sides of the limit.
    EXPECT_TRUE(RUDOKeyboardSensor::EnqueueKeyEvent(0, KEYBOARD, 511, true));
    EXPECT_FALSE(RUDOKeyboardSensor::EnqueueKeyEvent(0, KEYBOARD, 512, true)) << "outside the key table";
    // Two characters become two records; control characters none.
    EXPECT_TRUE(RUDOKeyboardSensor::EnqueueCharEvent(0, KEYBOARD, "\xc3\xa9!"));
    // Text that yields no record makes the call return false, whether it holds only a control
    // character or nothing at all.
    EXPECT_FALSE(RUDOKeyboardSensor::EnqueueCharEvent(0, KEYBOARD, "\t"));
    EXPECT_FALSE(RUDOKeyboardSensor::EnqueueCharEvent(0, KEYBOARD, ""));
    // Four UTF-8 bytes form one code point, U+1F600, so this is a single record with the value
    // 128512 and not a surrogate pair.
    EXPECT_TRUE(RUDOKeyboardSensor::EnqueueCharEvent(0, KEYBOARD, "\xf0\x9f\x98\x80"));
    char composition[32] = "ab";
    EXPECT_TRUE(RUDOKeyboardSensor::EnqueueEditEvent(0, KEYBOARD, composition, 1, 2, 32));
    EXPECT_TRUE(RUDOButtonSensor::EnqueueButtonEvent(0, MOUSE_RIGHT, false));
    EXPECT_TRUE(RUDOWheelSensor::EnqueueWheelEvent(0, WHEEL, -1.5f));
    // The floats in this test are exact in binary, so their decoded text can be compared without
    // rounding trouble.
    EXPECT_TRUE(RUDOPointerSensor::EnqueuePointerEvent(0, POINTER, 320.25f, -7.0f));
    // The down flag is written as a record kind: true becomes 0, which is TOUCH_DOWN, ahead of the
    // id 3.
    EXPECT_TRUE(RUDOTouchSensor::EnqueueTouchEvent(0, TOUCH, 3, true, 0.5f, 0.25f));
    // The edit record carries the whole 32-byte buffer. "ab" takes 2 bytes (6162), and the 30 zero
    // bytes after it print as 60 digits.
    const std::string zeros(60, '0');
    EXPECT_EQ(Decode(Bytes(*input)),
              "0 0 0.0 key 511 1\n"
              "0 0 0.0 char 233\n"
              "0 0 0.0 char 33\n"
              "0 0 0.0 char 128512\n"
              "0 0 0.0 edit 1 2 6162" +
                  zeros +
                  "\n"
                  "0 5 0.0 button 0\n"
                  "0 6 0.0 wheel -1.5\n"
                  "0 2 0.0 pointer 320.25 -7.0\n"
                  "0 8 0.0 touch 0 3 0.5 0.25\n");
}

TEST_F(InputTest, RecordsForNoSensorOfThatClassAreRefused) {
    // The host reserved 9 devices: the table has 16 slots, 9 to 15 empty.
    EXPECT_EQ(input->GetDeviceCount(), 16u);
    struct Case {
        const char* what;
        // The lambdas capture nothing, so they convert to plain function pointers and calls with
        // different parameters fit into one table.
        bool (*enqueue)();
    } cases[] = {
        {"device 9 is an empty slot", [] { return RUDOButtonSensor::EnqueueButtonEvent(9, 0, true); }},
        {"device 200 is outside the table", [] { return RUDOButtonSensor::EnqueueButtonEvent(200, 0, true); }},
        {"sensor slot 7 is empty", [] { return RUDOButtonSensor::EnqueueButtonEvent(0, 7, true); }},
        {"sensor 9 is outside the device", [] { return RUDOButtonSensor::EnqueueButtonEvent(0, 9, true); }},
        {"a button record for a pointer", [] { return RUDOButtonSensor::EnqueueButtonEvent(0, POINTER, true); }},
        {"a pointer record for a wheel", [] { return RUDOPointerSensor::EnqueuePointerEvent(0, WHEEL, 1, 1); }},
        {"a key record for a button", [] { return RUDOKeyboardSensor::EnqueueKeyEvent(0, MOUSE_LEFT, 4, true); }},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(c.enqueue()) << c.what;
        // Checked after each case, so that a header written before the refusal is blamed on the
        // right call.
        EXPECT_EQ(input->GetLength(), 0u) << c.what << ": nothing written";
    }
}

// The slot count is the reserved count rounded up to a multiple of 8: 9 gives 16 and 255 gives
// 256, while 0 gives no slots. The result needs a type wider than the uint8_t count, because 256
// does not fit in one.
TEST_F(InputTest, DeviceTableIsReservedInEights) {
    struct Case {
        uint8_t count;
        size_t slots;
    } cases[] = {{0, 0}, {1, 8}, {8, 8}, {9, 16}, {255, 256}};
    for (const Case& c : cases) {
        input->ReserveDevices(c.count);
        EXPECT_EQ(input->GetDeviceCount(), c.slots) << int(c.count);
    }
    // Exactly slots 0 to 7 exist now, so id 8 is the first one outside. Setting it must leave
    // neither a device nor a name for scripts.
    input->ReserveDevices(8);
    input->SetDevice(8, "outside");
    EXPECT_EQ(input->GetDevice(8), nullptr);
    EXPECT_EQ(Eval("return RUDOInputMgr.outside"), "nil");
}

TEST_F(InputTest, SuspendingEmptiesTheQueueAndRefusesRecords) {
    // Queues a record first, so that suspending has something to discard.
    ASSERT_TRUE(RUDOButtonSensor::EnqueueButtonEvent(0, MOUSE_LEFT, true));
    ASSERT_EQ(Run("RUDOInputMgr.suspendEvents(true)"), 0);
    EXPECT_EQ(input->GetLength(), 0u);
    EXPECT_FALSE(RUDOButtonSensor::EnqueueButtonEvent(0, MOUSE_LEFT, true));
    ASSERT_EQ(Run("RUDOInputMgr.suspendEvents(false)"), 0);
    EXPECT_TRUE(RUDOButtonSensor::EnqueueButtonEvent(0, MOUSE_LEFT, true));
    ASSERT_EQ(Run("RUDOInputMgr.discardEvents()"), 0);
    EXPECT_EQ(input->GetLength(), 0u);
}

TEST_F(InputTest, AutosuspendDropsInputThatComesTooLate) {
    ASSERT_EQ(Run("RUDOInputMgr.setAutosuspend(0.5)"), 0);
    // The update sets the moment from which the 0.5 s are counted.
    input->Update(1 / 60.0);
    Clock() += 0.4;
    EXPECT_TRUE(RUDOButtonSensor::EnqueueButtonEvent(0, MOUSE_LEFT, true)) << "0.4 s after the update";
    Clock() += 0.1;
    // Reaching the limit is enough to be refused. This call also throws away the record accepted
    // at 0.4 s, so the length drops to 0.
    EXPECT_FALSE(RUDOButtonSensor::EnqueueButtonEvent(0, MOUSE_LEFT, true)) << "0.5 s after the update";
    EXPECT_EQ(input->GetLength(), 0u) << "the queue was emptied";
    EXPECT_TRUE(input->IsAutoSuspended());
    // Suspension holds for the whole manager, so a sensor of another class is refused as well.
    EXPECT_FALSE(RUDOWheelSensor::EnqueueWheelEvent(0, WHEEL, 1));
    input->Update(1 / 60.0);
    EXPECT_TRUE(RUDOButtonSensor::EnqueueButtonEvent(0, MOUSE_LEFT, true)) << "the next update ends it";
    ASSERT_EQ(Run("RUDOInputMgr.setAutosuspend()"), 0);
    // Far beyond the former limit with no update in between, so acceptance shows that the check is
    // off.
    Clock() += 100;
    EXPECT_TRUE(RUDOButtonSensor::EnqueueButtonEvent(0, MOUSE_LEFT, true)) << "0 switches it off";
}

TEST_F(InputTest, TimeStampsFollowTheBaseTime) {
    JBTEST_REQUIRE_PYTHON("struct");
    // Automatic time stamps off: every record carries minus the base time (0).
    RUDOPointerSensor::EnqueuePointerEvent(0, POINTER, 1, 2);
    ASSERT_EQ(Run("RUDOInputMgr.autoTimestamp()"), 0);  // base time := now (1000)
    Clock() += 0.25;
    RUDOPointerSensor::EnqueuePointerEvent(0, POINTER, 1, 2);
    // A pause of 10 s of the simulation is taken out of later stamps.
    Clock() += 10;
    // Moves the base time from 1000 to 1010 and drops both records queued so far, so only the two
    // written below are decoded.
    input->ResumeAfterPause(10);
    EXPECT_EQ(input->GetLength(), 0u) << "resuming discards the queue";
    Clock() += 0.5;
    RUDOPointerSensor::EnqueuePointerEvent(0, POINTER, 1, 2);
    ASSERT_EQ(Run("RUDOInputMgr.autoTimestamp(false)"), 0);  // the base time stays
    RUDOPointerSensor::EnqueuePointerEvent(0, POINTER, 1, 2);
    // The first stamp is 1010.75 - 1010 = 0.75. With automatic stamps off the time counts as 0,
    // which gives 0 - 1010 = -1010.
    EXPECT_EQ(Decode(Bytes(*input)),
              "0 2 0.75 pointer 1.0 2.0\n"
              "0 2 -1010.0 pointer 1.0 2.0\n");
    // The sensor sees the stamp of its last record.
    input->Update(0);
    EXPECT_EQ(Eval("return d.pointer:getTimestamp()"), "-1010");
}

TEST_F(InputTest, SteadyInputReusesTheQueueChunks) {
    EXPECT_EQ(input->GetChunkSize(), 256u);
    auto burst = [] {
        for (int i = 0; i < 40; ++i) RUDOPointerSensor::EnqueuePointerEvent(0, POINTER, float(i), 0);
    };
    // Two bursts run before the chunks are counted, so that the queue has reached its steady size.
    // One burst is 40 * 18 = 720 bytes, more than two chunks (512) and less than three (768).
    burst();
    input->Update(0);
    burst();
    input->Update(0);
    const uint64_t chunks = input->GetChunkCount();
    EXPECT_GE(chunks, 3u) << "40 records of 18 bytes need three chunks";
    for (int round = 0; round < 50; ++round) {
        burst();
        input->Update(0);
        EXPECT_EQ(input->GetLength(), 0u);
    }
    EXPECT_EQ(input->GetChunkCount(), chunks) << "no chunk was added once the queue had its chunks";
}
