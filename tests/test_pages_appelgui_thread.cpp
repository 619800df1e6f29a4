/*
 * Tests that AppelGUI::Execute runs a callable on the GUI thread for a worker thread, hands back
 * its result and passes its exception back to the caller. The GUI thread serves the calls either
 * through its event loop (ProcessEventsUntil) or through TraiteAppelsEnAttente in a hand-made wait
 * loop. The worker sets an atomic flag when done, so the GUI thread knows when to stop serving and
 * join.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include <wx/textctrl.h>

#include "AppelGUI.h"
#include "GuiTest.h"

// A second thread reads and writes a real control through AppelGUI while the
// GUI thread runs its event loop.
TEST(AppelGUI, DepuisUnAutreThreadPendantLaBoucleEvenements)
{
    FenetreTest f;
    wxTextCtrl* texte = new wxTextCtrl(f.frame, wxID_ANY, "début");
    std::atomic<bool> fini{false};
    std::vector<wxString> lus;
    std::thread::id thread_execution;
    std::thread t(
        [&]
        {
            lus.push_back(AppelGUI::Execute([&] { return texte->GetValue(); }));
            AppelGUI::Execute([&] { texte->SetValue("suite"); });
            // Reading again after SetValue shows the write took effect before Execute returned.
            lus.push_back(AppelGUI::Execute([&] { return texte->GetValue(); }));
            AppelGUI::Execute([&] { thread_execution = std::this_thread::get_id(); });
            fini = true;
        });
    // Without pumping events here, the worker's calls would never run and the flag would stay
    // false.
    EXPECT_TRUE(ProcessEventsUntil([&] { return fini.load(); }));
    t.join();
    ASSERT_EQ(lus.size(), 2u);
    EXPECT_EQ(lus[0], "début");
    EXPECT_EQ(lus[1], "suite");
    // The id is captured inside the call, so this proves it ran on the GUI thread.
    EXPECT_EQ(thread_execution, std::this_thread::get_id());
}

// The GUI thread waits outside its event loop (as the cancel handler does) and
// keeps running the waiting calls; the calls keep their order.
TEST(AppelGUI, PendantUneAttenteQuiTraiteLesAppels)
{
    std::atomic<bool> fini{false};
    std::vector<int> ordre;
    std::thread t(
        [&]
        {
            for (int i = 0; i < 200; ++i)
                AppelGUI::Execute([&ordre, i] { ordre.push_back(i); });
            fini = true;
        });
    while (!fini)
    {
        // Each pass runs whatever calls are queued; the sleep keeps the loop from spinning.
        AppelGUI::TraiteAppelsEnAttente();
        wxMilliSleep(1);
    }
    t.join();
    ASSERT_EQ(ordre.size(), 200u);
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(ordre[i], i);
}

TEST(AppelGUI, SurLeThreadGUIAppelDirectEtExceptionTransmise)
{
    // On the GUI thread itself, no event loop is needed to get 42 back.
    EXPECT_EQ(AppelGUI::Execute([] { return 42; }), 42);
    std::atomic<bool> fini{false};
    bool attrapee = false;
    std::thread t(
        [&]
        {
            try
            {
                AppelGUI::Execute([]() -> int { throw std::runtime_error("raté"); });
            }
            catch (const std::runtime_error& e)
            {
                // The exception thrown on the GUI thread must reach the worker with its message
                // intact.
                attrapee = std::string(e.what()) == "raté";
            }
            fini = true;
        });
    EXPECT_TRUE(ProcessEventsUntil([&] { return fini.load(); }));
    t.join();
    EXPECT_TRUE(attrapee);
}
