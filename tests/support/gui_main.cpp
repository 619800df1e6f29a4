// Starts the toolkit for the GUI tests (run under Xvfb), then runs GoogleTest
// on the GUI thread. Tests drive the event loop with ProcessEvents().
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>

#include "GuiTest.h"
#ifdef TAVOLIN_TEST_MOTEUR
#include "moteur/Bibliotheque.h"
#endif

namespace
{
// A failed toolkit assertion fails the current test instead of opening a modal box.
void AssertionEnEchec(const wxString& fichier, int ligne, const wxString& fonction,
                      const wxString& condition, const wxString& message)
{
    ADD_FAILURE() << "assertion wxWidgets " << fichier.utf8_str() << ":" << ligne << " dans "
                  << fonction.utf8_str() << ": " << condition.utf8_str() << " "
                  << message.utf8_str();
}

class AppTest : public wxApp
{
public:
    bool OnInit() override { return true; }
};
} // namespace

wxIMPLEMENT_APP_NO_MAIN(AppTest);

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
#ifdef TAVOLIN_TEST_MOTEUR
    // Before the toolkit starts its threads: the set-up changes the environment.
    moteur::PrepareBibliotheque();
#endif
    wxApp::SetInstance(new AppTest);
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit())
    {
        fprintf(stderr, "impossible de démarrer wxWidgets (pas de serveur X ?)\n");
        return 1;
    }
    wxSetAssertHandler(AssertionEnEchec);
    int resultat = 0;
    // Run the tests from inside the event loop, as the program runs its handlers.
    wxTheApp->CallAfter(
        [&resultat]
        {
            resultat = RUN_ALL_TESTS();
            wxTheApp->ExitMainLoop();
        });
    wxTheApp->OnRun();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return resultat;
}
