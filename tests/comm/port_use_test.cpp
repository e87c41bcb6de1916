// Which operation holds the port, as the refusals name it: the first that runs in the model's
// order, leaving out what the asking operation waits for; an operation whose owner is gone no
// longer counts (its test of running is never called again). The model answers with codes,
// which the windows' wording turns into the sentences shown.
#include "comm/port_use.h"
#include "comm/ui/link_error_box.h"

#include <gtest/gtest.h>

#include <QObject>

#include <memory>

TEST(PortUse, RefusalNamesTheFirstOperationThatRunsAndLeavesOutWhatTheAskerWaitsFor)
{
    PortUse use;
    QObject owner;
    QObject update;
    bool store_runs = false, dsp_runs = false, link_busy = false;
    use.add(PortOperation::Store, &owner, [&] { return store_runs; });
    use.add(PortOperation::DspUpdate, &owner, [&] { return dsp_runs; });
    use.add(PortOperation::Connection, &owner, [&] { return link_busy; });

    EXPECT_FALSE(use.holder().has_value());
    EXPECT_FALSE(use.refusal(PortOperation::Retrieve).has_value());

    enum class waits { nothing, link, update_and_link };
    struct case_s {
        bool store, dsp, update, link;
        PortOperation asker;
        waits waits_for;
        const char* refusal;
    };
    const case_s cases[] = {
        {true, false, false, false, PortOperation::DspUpdate, waits::nothing,
         "A store to the processor is running. Press Update again when it has ended."},
        // Named in the model's order, not in the order of registration.
        {true, true, false, true, PortOperation::Store, waits::nothing,
         "A DSP code update is running. Press Store again when it has ended."},
        {false, false, false, true, PortOperation::VersionCheck, waits::nothing,
         "The connection to the processor is being opened or closed. Press Check again when it has ended."},
        {false, false, false, true, PortOperation::VrCalibration, waits::link, ""},
        // The update's hold says its own sentence.
        {true, false, true, false, PortOperation::Retrieve, waits::nothing,
         "The MCU firmware update is using the port. Wait until it has ended."},
        {false, false, true, true, PortOperation::StoreAll, waits::update_and_link, ""},
        {true, false, true, false, PortOperation::StoreAll, waits::update_and_link,
         "A store to the processor is running. Choose \"Store all presets\" again when it has ended."},
    };
    for (const case_s& c : cases) {
        store_runs = c.store;
        dsp_runs = c.dsp;
        use.hold_for_update(c.update ? &update : nullptr);
        link_busy = c.link;
        const std::optional<port_refusal_s> refusal =
            c.waits_for == waits::nothing ? use.refusal(c.asker)
            : c.waits_for == waits::link  ? use.refusal(c.asker, {PortOperation::Connection})
                                          : use.refusal(c.asker, {PortOperation::McuUpdate, PortOperation::Connection});
        EXPECT_EQ(refusal ? port_refusal_text(*refusal).toStdString() : std::string(), c.refusal);
    }
}

TEST(PortUse, AnOperationWhoseOwnerIsGoneNoLongerHoldsThePort)
{
    PortUse use;
    auto owner = std::make_unique<QObject>();
    int asked = 0;
    use.add(PortOperation::VersionCheck, owner.get(), [&] {
        ++asked;
        return true;
    });
    EXPECT_EQ(use.holder(), PortOperation::VersionCheck);
    owner.reset();
    const int asked_before = asked;
    EXPECT_FALSE(use.holder().has_value());
    EXPECT_FALSE(use.refusal(PortOperation::Store).has_value());
    EXPECT_EQ(asked, asked_before);
}
