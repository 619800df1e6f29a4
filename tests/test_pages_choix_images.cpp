#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/stattext.h>
#include <wx/stopwatch.h>
#include <wx/textctrl.h>

#include "GuiTest.h"
#include "ImagesTest.h"
#include "OutilsGui.h"
#include "PanelChoixImages.h"

namespace
{
void Mkdir(const std::string& chemin)
{
    ASSERT_TRUE(wxFileName::Mkdir(wxString::FromUTF8(chemin), 0777, wxPATH_MKDIR_FULL)) << chemin;
}

// A page in a shown frame, driven by real events on its children.
struct PageSource : ::testing::Test
{
    FenetreTest fenetre;
    PanelChoixImages* page = new PanelChoixImages(fenetre.frame, -1);
    wxButton* bouton = Enfant<wxButton>(page);
    wxCheckBox* recursif = Enfant<wxCheckBox>(page);
    wxTextCtrl* champ = Enfant<wxTextCtrl>(page);

    void SetUp() override
    {
        ASSERT_TRUE(bouton && recursif && champ);
        fenetre.frame->Layout();
        ProcessEvents(20);
    }

    void CliqueChoisir()
    {
        CliqueBouton(bouton);
        ProcessEvents(10);
    }

    void Choisit(const std::string& chemin, DialogueVu* vu = nullptr)
    {
        wxTEST_DIALOG(CliqueChoisir(), ChoixRepertoire(wxString::FromUTF8(chemin), wxID_OK, vu));
    }

    void Annule(DialogueVu* vu = nullptr)
    {
        wxTEST_DIALOG(CliqueChoisir(), ChoixRepertoire("", wxID_CANCEL, vu));
    }

    void Coche(bool coche)
    {
        CocheCase(recursif, coche);
        ProcessEvents(10);
    }

    // Full paths and relative names in index order; the two are read in the worker's way,
    // alternating getters.
    std::vector<std::pair<std::string, std::string>> Liste()
    {
        std::vector<std::pair<std::string, std::string>> l;
        for (unsigned i = 0; i < page->GetNombreRepertoires(); ++i)
        {
            std::string nom = page->GetNomSousRepertoire(i).utf8_string();
            std::string complet = page->GetRepertoireSource(i).utf8_string();
            l.emplace_back(complet, nom);
        }
        return l;
    }
};

using Liste = std::vector<std::pair<std::string, std::string>>;

void Lien(const std::string& cible, const std::string& chemin)
{
    std::filesystem::create_symlink(cible, chemin);
}

// Runs `action` and returns its time in milliseconds. A walk that loops would
// never return: past `secondes` the program ends with a message instead of
// hanging the suite.
long SousGarde(const std::function<void()>& action, int secondes = 120)
{
    std::mutex verrou;
    std::condition_variable signal;
    bool fini = false;
    std::thread garde(
        [&]
        {
            std::unique_lock<std::mutex> l(verrou);
            if (!signal.wait_for(l, std::chrono::seconds(secondes), [&] { return fini; }))
            {
                std::fprintf(stderr, "le parcours dure encore après %d s\n", secondes);
                std::_Exit(1);
            }
        });
    wxStopWatch chrono;
    action();
    const long ms = chrono.Time();
    {
        std::lock_guard<std::mutex> l(verrou);
        fini = true;
    }
    signal.notify_one();
    garde.join();
    return ms;
}

// R with nested, hidden and near-named sub-directories, and files that must not appear.
struct ArbreSource
{
    imagestest::RepertoireTemporaire t;
    std::string R = t / "R";
    ArbreSource()
    {
        for (const char* d : {"x/y", "x y", "b", ".cache/profond"})
            Mkdir(R + "/" + d);
        imagestest::EcritFichier(R + "/photo.jpg", "pas une image");
        imagestest::EcritFichier(R + "/x/.cachee.jpg", "");
        imagestest::EcritFichier(R + "/.cache/profond/f.txt", "");
    }
    Liste Attendue() const
    {
        Liste l{{R, "/"}};
        for (const char* d : {"/.cache", "/.cache/profond", "/b", "/x", "/x y", "/x/y"})
            l.emplace_back(R + d, d);
        return l;
    }
};
} // namespace

TEST_F(PageSource, PageNeuveVide)
{
    EXPECT_EQ(page->GetNombreRepertoires(), 0u);
    EXPECT_EQ(champ->GetValue(), "");
    EXPECT_FALSE(champ->IsEditable());
    EXPECT_FALSE(recursif->IsShown());
    EXPECT_FALSE(recursif->GetValue());
    EXPECT_EQ(bouton->GetLabel(), "Choisir");
    EXPECT_EQ(recursif->GetLabel(), wxString::FromUTF8("Parcours Récursif."));
    wxStaticText* label = Enfant<wxStaticText>(page);
    ASSERT_TRUE(label);
    EXPECT_EQ(label->GetLabel(), wxString::FromUTF8("Répertoire Source: "));
}

TEST_F(PageSource, ChoisirUneRacineDonneLaRacineSeuleEtMontreLaCase)
{
    ArbreSource a;
    DialogueVu vu;
    Choisit(a.R, &vu);
    EXPECT_EQ(champ->GetValue().utf8_string(), a.R);
    EXPECT_EQ(Liste(), (::Liste{{a.R, "/"}}));
    EXPECT_TRUE(recursif->IsShown());
    EXPECT_FALSE(recursif->GetValue());
    // The source dialog offers no new-directory button, and says what it asks for.
    EXPECT_TRUE(vu.style & wxDD_DIR_MUST_EXIST);
    EXPECT_EQ(vu.titre, wxString::FromUTF8("Choisissez le répertoire source"));

    // The check box sits below the row, at its right-hand end, inside the page.
    ProcessEvents(20);
    const wxRect rc = recursif->GetRect();
    const wxRect rb = bouton->GetRect();
    EXPECT_GE(rc.GetTop(), rb.GetBottom());
    EXPECT_LE(rc.GetRight(), page->GetClientSize().GetWidth());
    EXPECT_GT(rc.GetLeft(), page->GetClientSize().GetWidth() / 2);
    EXPECT_GE(rc.GetWidth(), recursif->GetBestSize().GetWidth());
}

TEST_F(PageSource, CocherParcourtToutLArbreEtDecocherRevientALaRacine)
{
    ArbreSource a;
    Choisit(a.R);
    Coche(true);
    EXPECT_EQ(page->GetNombreRepertoires(), 7u);
    EXPECT_EQ(Liste(), a.Attendue());
    // Asked again, in the other order of getters, the pairs stay the same.
    for (int i = 6; i >= 0; --i)
    {
        EXPECT_EQ(page->GetRepertoireSource(i).utf8_string(), a.Attendue()[i].first);
        EXPECT_EQ(page->GetNomSousRepertoire(i).utf8_string(), a.Attendue()[i].second);
    }

    Coche(false);
    EXPECT_EQ(Liste(), (::Liste{{a.R, "/"}}));

    // Ticking again rebuilds the list from the tree as it is now, without duplicates.
    Mkdir(a.R + "/nouveau");
    Coche(true);
    ::Liste attendue = a.Attendue();
    attendue.insert(attendue.begin() + 4, {a.R + "/nouveau", "/nouveau"});
    EXPECT_EQ(Liste(), attendue);
}

TEST_F(PageSource, UnSousRepertoireCreeApresLaCocheNApparaitQuALaCocheSuivante)
{
    ArbreSource a;
    Choisit(a.R);
    Coche(true);
    Mkdir(a.R + "/tardif");
    EXPECT_EQ(Liste(), a.Attendue());
}

// A real mouse click. Other test programs may share the X server and cover the frame for a
// moment: a click that did not reach the box is made again, after raising the frame.
TEST_F(PageSource, UneCaseCliqueeALaSourisParcourtLArbre)
{
    ArbreSource a;
    Choisit(a.R);
    // The box itself, at the left of the label.
    CliqueALaSouris(
        fenetre.frame,
        [&]
        {
            const wxRect r = recursif->GetScreenRect();
            return wxPoint(r.GetLeft() + r.GetHeight() / 2, r.GetTop() + r.GetHeight() / 2);
        },
        [&] { return recursif->GetValue(); });
    ASSERT_TRUE(recursif->GetValue());
    ProcessEvents(20);
    EXPECT_EQ(Liste(), a.Attendue());
}

TEST_F(PageSource, UneAutreRacineApresLaCocheRemplaceToutLaListe)
{
    ArbreSource a;
    Choisit(a.R);
    Coche(true);
    const std::string S = a.t / "S";
    Mkdir(S + "/sous");
    Choisit(S);
    EXPECT_TRUE(recursif->IsShown());
    EXPECT_FALSE(recursif->GetValue());
    EXPECT_EQ(Liste(), (::Liste{{S, "/"}}));

    // The same root chosen again after a tick gives the root alone as well.
    Coche(true);
    EXPECT_EQ(page->GetNombreRepertoires(), 2u);
    Choisit(S);
    EXPECT_EQ(Liste(), (::Liste{{S, "/"}}));
}

TEST_F(PageSource, UnDialogueAnnuleNeChangeRien)
{
    // Before any root.
    Annule();
    EXPECT_EQ(page->GetNombreRepertoires(), 0u);
    EXPECT_EQ(champ->GetValue(), "");
    EXPECT_FALSE(recursif->IsShown());

    // With the option ticked.
    ArbreSource a;
    Choisit(a.R);
    Coche(true);
    Annule();
    EXPECT_EQ(champ->GetValue().utf8_string(), a.R);
    EXPECT_TRUE(recursif->IsShown());
    EXPECT_TRUE(recursif->GetValue());
    EXPECT_EQ(Liste(), a.Attendue());
}

TEST_F(PageSource, LePremierDialogueSOuvreSurLeRepertoireCourantLesSuivantsSurLeChamp)
{
    ArbreSource a;
    DialogueVu premier, deuxieme, troisieme;
    Choisit(a.R, &premier);
    EXPECT_EQ(premier.ouvert, wxGetCwd());
    Annule(&deuxieme);
    EXPECT_EQ(deuxieme.ouvert.utf8_string(), a.R);
    Choisit(a.R + "/x", &troisieme);
    EXPECT_EQ(troisieme.ouvert.utf8_string(), a.R);
    DialogueVu quatrieme;
    Annule(&quatrieme);
    EXPECT_EQ(quatrieme.ouvert.utf8_string(), a.R + "/x");
}

TEST_F(PageSource, LesMajusculesPassentAvantLesMinuscules)
{
    imagestest::RepertoireTemporaire t;
    for (const char* d : {"alpha", "Zeta", "Zeta/alpha", "beta"})
        Mkdir(t / d);
    Choisit(t.Chemin());
    Coche(true);
    const std::string R = t.Chemin();
    EXPECT_EQ(Liste(), (::Liste{{R, "/"},
                                {R + "/Zeta", "/Zeta"},
                                {R + "/Zeta/alpha", "/Zeta/alpha"},
                                {R + "/alpha", "/alpha"},
                                {R + "/beta", "/beta"}}));
}

// A root ending with the separator (as the file-system root "/" does): the relative names
// still begin with the separator, "/" stays first and the pairing holds, also for names
// whose first character sorts before the slash.
TEST_F(PageSource, UneRacineFinissantParLeSeparateurGardeLesNomsRelatifsSepares)
{
    imagestest::RepertoireTemporaire t;
    for (const char* d : {"-moins", " blanc", "!point/sous", "b"})
        Mkdir(t / d);
    const std::string R = t.Chemin() + "/";
    Choisit(R);
    Coche(true);
    EXPECT_EQ(Liste(), (::Liste{{R, "/"},
                                {R + " blanc", "/ blanc"},
                                {R + "!point", "/!point"},
                                {R + "!point/sous", "/!point/sous"},
                                {R + "-moins", "/-moins"},
                                {R + "b", "/b"}}));
}

// Links to directories: every real directory is listed once, whatever the
// order in which the directory listing gives the names; links back into the
// tree add nothing; a directory outside the root reached through a link is
// walked once, below the name of the first link (in name order) that leads to it.
TEST_F(PageSource, ChaqueRepertoireUneSeuleFoisMalgreLesLiens)
{
    struct Cas
    {
        const char* nom;
        // Builds the tree below `t` and returns the root to choose.
        std::function<std::string(const std::string& t)> arbre;
        std::vector<std::string> attendus; // relative names
    };
    const std::vector<Cas> cas = {
        {"une boucle vers le parent",
         [](const std::string& t)
         {
             Mkdir(t + "/R/sous");
             Lien("..", t + "/R/sous/boucle");
             return t + "/R";
         },
         {"/", "/sous"}},
        {"deux boucles et un lien entre frères",
         [](const std::string& t)
         {
             Mkdir(t + "/R/a/profond");
             Mkdir(t + "/R/b");
             Lien("..", t + "/R/a/boucle");
             Lien("..", t + "/R/b/boucle");
             Lien("../../b", t + "/R/a/profond/vers-b");
             return t + "/R";
         },
         {"/", "/a", "/a/profond", "/b"}},
        {"des liens vers des répertoires du dedans, avant et après eux par le nom",
         [](const std::string& t)
         {
             Mkdir(t + "/R/m/n");
             Lien("m", t + "/R/a-vers-m");
             Lien("m/n", t + "/R/z-vers-n");
             Lien(t + "/R", t + "/R/m/n/racine");
             return t + "/R";
         },
         {"/", "/m", "/m/n"}},
        {"un répertoire du dehors, atteint deux fois, qui mène de nouveau dedans",
         [](const std::string& t)
         {
             Mkdir(t + "/R/x");
             Mkdir(t + "/E/s/.cachee");
             Lien(t + "/E", t + "/R/dehors");
             Lien(t + "/E", t + "/R/x/encore");
             Lien(t + "/R/x", t + "/E/s/retour");
             Lien("s", t + "/E/vers-s");
             return t + "/R";
         },
         {"/", "/dehors", "/dehors/s", "/dehors/s/.cachee", "/x"}},
        {"une racine qui est elle-même un lien",
         [](const std::string& t)
         {
             Mkdir(t + "/R/sous");
             Lien("..", t + "/R/sous/boucle");
             Lien("R", t + "/L");
             return t + "/L";
         },
         {"/", "/sous"}},
    };
    for (const Cas& c : cas)
    {
        SCOPED_TRACE(c.nom);
        imagestest::RepertoireTemporaire t;
        const std::string racine = c.arbre(t.Chemin());
        Choisit(racine);
        const long ms = SousGarde([&] { Coche(true); });
        std::cout << c.nom << ": " << ms << " ms" << std::endl;
        ::Liste attendue;
        for (const std::string& nom : c.attendus)
            attendue.emplace_back(nom == "/" ? racine : racine + nom, nom);
        EXPECT_EQ(Liste(), attendue);
        Coche(false);
    }
}

TEST_F(PageSource, UneRacineDisparueDonneLaRacineSeule)
{
    imagestest::RepertoireTemporaire t;
    const std::string R = t / "R";
    Mkdir(R + "/x");
    Choisit(R);
    ASSERT_TRUE(wxFileName::Rmdir(wxString::FromUTF8(R), wxPATH_RMDIR_RECURSIVE));
    wxLogNull silence;
    Coche(true);
    EXPECT_EQ(Liste(), (::Liste{{R, "/"}}));
}

TEST_F(PageSource, UnIndexHorsDeLaListeNeLitRien)
{
#ifdef NDEBUG
    EXPECT_EQ(page->GetRepertoireSource(0), "");
    EXPECT_EQ(page->GetNomSousRepertoire(-1), "");
    imagestest::RepertoireTemporaire t;
    Choisit(t.Chemin());
    EXPECT_EQ(page->GetRepertoireSource(1), "");
    EXPECT_EQ(page->GetNomSousRepertoire(5), "");
    EXPECT_EQ(page->GetNomSousRepertoire(0), "/");
#else
    GTEST_SKIP() << "asserts in debug builds";
#endif
}
