#ifndef OUTILSGUI_H
#define OUTILSGUI_H

// Helpers for the tests of the pages, over those of GuiTest.h (the window tree,
// events sent to the controls): layout, focus, mouse clicks, answers to their
// dialogs, the log.

#include <dlfcn.h>

#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <ostream>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/colordlg.h>
#include <wx/dirdlg.h>
#include <wx/frame.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/thread.h>
#include <wx/uiaction.h>
#include <wx/window.h>

#include <wx/testing.h>

#include "GuiTest.h"

inline void PrintTo(const wxString& s, std::ostream* os)
{
    *os << '"' << s.utf8_string() << '"';
}

inline void PrintTo(const wxColour& c, std::ostream* os)
{
    *os << c.GetAsString(wxC2S_CSS_SYNTAX).utf8_string();
}

// ---------------------------------------------------------------------------------------------
// Windows.

// Stacks `fenetres` in `frame` through a vertical sizer, each expanded with
// `proportion`, and lays them out.
inline void EmpileDansFenetre(wxFrame* frame, std::initializer_list<wxWindow*> fenetres,
                              int proportion = 1)
{
    wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
    for (wxWindow* w : fenetres)
        sizer->Add(w, proportion, wxEXPAND);
    frame->SetSizer(sizer);
    frame->Layout();
    ProcessEvents(20);
}

// Gives `w` the keyboard focus; true once the toolkit reports it there.
inline bool DonneFocus(wxWindow* w, int ms = 2000)
{
    w->SetFocus();
    return ProcessEventsUntil([w] { return wxWindow::FindFocus() == w; }, ms);
}

// ---------------------------------------------------------------------------------------------
// The mouse.

// A real mouse click at `point()`. Other test programs may share the X server
// and cover the frame for a moment: while `arrivee()` does not hold, the frame
// is raised and the click made again, ten times at most.
inline void CliqueALaSouris(wxFrame* frame, const std::function<wxPoint()>& point,
                            const std::function<bool()>& arrivee)
{
    wxUIActionSimulator sim;
    for (int essai = 0; essai < 10 && !arrivee(); ++essai)
    {
        frame->Raise();
        ProcessEvents(50);
        const wxPoint p = point();
        ASSERT_NE(p, wxPoint(-1, -1)) << "nothing to click";
        sim.MouseMove(p);
        ProcessEvents(30);
        sim.MouseClick();
        ProcessEventsUntil(arrivee, 500);
    }
}

// Real wheel steps at `ecran` (screen coordinates): X buttons 4 (up) and 5 (down)
// pressed and released through the X test extension, as a mouse wheel sends them.
// `crans` > 0 turns the wheel down (towards the user), < 0 up. False when the X
// test extension cannot be reached. Xlib and libXtst are reached through the
// symbols that the toolkit has already loaded.
inline bool TourneMolette(const wxPoint& ecran, int crans)
{
    using Ouvre = void* (*)(const char*);
    using Ferme = int (*)(void*);
    using Synchronise = int (*)(void*, int);
    using Mouvement = int (*)(void*, int, int, int, unsigned long);
    using Bouton = int (*)(void*, unsigned int, int, unsigned long);
    static void* xtst = dlopen("libXtst.so.6", RTLD_LAZY | RTLD_GLOBAL);
    auto ouvre = reinterpret_cast<Ouvre>(dlsym(RTLD_DEFAULT, "XOpenDisplay"));
    auto ferme = reinterpret_cast<Ferme>(dlsym(RTLD_DEFAULT, "XCloseDisplay"));
    auto synchronise = reinterpret_cast<Synchronise>(dlsym(RTLD_DEFAULT, "XSync"));
    auto mouvement = reinterpret_cast<Mouvement>(dlsym(RTLD_DEFAULT, "XTestFakeMotionEvent"));
    auto bouton = reinterpret_cast<Bouton>(dlsym(RTLD_DEFAULT, "XTestFakeButtonEvent"));
    if (!xtst || !ouvre || !ferme || !synchronise || !mouvement || !bouton)
        return false;
    void* affichage = ouvre(nullptr);
    if (!affichage)
        return false;
    mouvement(affichage, -1, ecran.x, ecran.y, 0);
    synchronise(affichage, 0);
    ProcessEvents(30);
    const unsigned int numero = crans > 0 ? 5 : 4;
    for (int i = 0; i < std::abs(crans); ++i)
    {
        bouton(affichage, numero, 1, 0);
        bouton(affichage, numero, 0, 0);
        synchronise(affichage, 0);
        ProcessEvents(30);
    }
    ferme(affichage);
    return true;
}

// ---------------------------------------------------------------------------------------------
// The keyboard on a pair of arrows.

// A key pressed with its modifiers.
struct Touche
{
    int code;
    int modificateurs = wxMOD_NONE;
};

// What a person does on a pair of arrows, and the steps it must make (up counts
// positive): only a click on an arrow and the Up and Down keys step, one a press.
struct Frappe
{
    const char* nom;
    bool clic_haut; // a real click on the up arrow first
    std::vector<Touche> touches;
    int pas;
};

inline void PrintTo(const Frappe& f, std::ostream* os)
{
    *os << f.nom;
}

// GTK's arrows hold a text entry: what is typed there, selected, erased or
// confirmed, and the keys that move by pages or to the ends.
inline const std::vector<Frappe> frappes_sur_fleches = {
    {"haut", false, {{WXK_UP}}, 1},
    {"bas", false, {{WXK_DOWN}}, -1},
    {"chiffre", false, {{'5'}}, 0},
    {"lettre", false, {{'x'}}, 0},
    {"chiffre_en_fin", false, {{WXK_END}, {'9'}}, 0},
    {"tout_puis_chiffre", false, {{WXK_END}, {'a', wxMOD_CONTROL}, {'5'}}, 0},
    {"retour_arriere", false, {{WXK_BACK}}, 0},
    {"suppr", false, {{WXK_DELETE}}, 0},
    {"suppr_en_tete", false, {{WXK_HOME}, {WXK_DELETE}}, 0},
    {"entree", false, {{'7'}, {WXK_RETURN}}, 0},
    {"chiffre_puis_haut", false, {{'5'}, {WXK_UP}}, 1},
    {"chiffre_puis_bas", false, {{WXK_END}, {'9'}, {WXK_DOWN}}, -1},
    {"debut_et_fin", false, {{WXK_HOME}, {WXK_END}}, 0},
    {"page_prec", false, {{WXK_PAGEUP}}, 0},
    {"page_suiv", false, {{WXK_PAGEDOWN}}, 0},
    {"ctrl_page_prec", false, {{WXK_PAGEUP, wxMOD_CONTROL}}, 0},
    {"ctrl_page_suiv", false, {{WXK_PAGEDOWN, wxMOD_CONTROL}}, 0},
    {"clic_puis_chiffre", true, {{'9'}}, 1},
    {"clic_puis_tout_efface", true, {{'a', wxMOD_CONTROL}, {WXK_BACK}}, 1},
};

// Does `f` on the arrows `fleches` of `frame` with real events: a click on the up
// arrow, or else the keyboard focus given to the arrows; the keys; then Tab, so that
// the focus leaves. `pas()` gives the steps made so far.
inline void TapeSurFleches(wxFrame* frame, wxSpinButton* fleches, const Frappe& f,
                           const std::function<int()>& pas)
{
    frame->Raise();
    ProcessEvents(50);
    if (f.clic_haut)
    {
        // GTK lays the arrows out side by side: down on the left, up on the right.
        const wxRect r = fleches->GetScreenRect();
        CliqueALaSouris(
            frame, [&] { return wxPoint(r.x + r.width * 3 / 4, r.y + r.height / 2); },
            [&] { return pas() != 0; });
        ASSERT_EQ(pas(), 1) << "the click";
        ASSERT_TRUE(ProcessEventsUntil([&] { return wxWindow::FindFocus() == fleches; }, 2000));
    }
    else
        ASSERT_TRUE(DonneFocus(fleches));
    // A step's recentring is deferred.
    ProcessEvents(50);
    wxUIActionSimulator sim;
    for (const Touche& t : f.touches)
    {
        sim.Char(t.code, t.modificateurs);
        ProcessEvents(20);
    }
    sim.Char(WXK_TAB);
    ASSERT_TRUE(ProcessEventsUntil([&] { return wxWindow::FindFocus() != fleches; }, 2000))
        << "the focus stays on the arrows";
    ProcessEvents(50);
}

// ---------------------------------------------------------------------------------------------
// The log.

// The log target while it is alive: every message logged, in order, with its
// level; the previous target is restored at the end.
class JournalTest : public wxLog
{
public:
    JournalTest() : precedent(wxLog::SetActiveTarget(this)) {}
    ~JournalTest() override
    {
        wxLog::FlushActive();
        wxLog::SetActiveTarget(precedent);
    }

    // The messages so far, those logged by other threads included.
    std::vector<std::pair<wxLogLevel, wxString>> Messages()
    {
        wxLog::FlushActive();
        std::lock_guard<std::mutex> garde(verrou);
        return messages;
    }
    std::vector<wxString> Erreurs()
    {
        std::vector<wxString> erreurs;
        for (const auto& m : Messages())
            if (m.first == wxLOG_Error)
                erreurs.push_back(m.second);
        return erreurs;
    }
    void Vide()
    {
        wxLog::FlushActive();
        std::lock_guard<std::mutex> garde(verrou);
        messages.clear();
    }

protected:
    void DoLogRecord(wxLogLevel niveau, const wxString& texte, const wxLogRecordInfo&) override
    {
        // Messages logged by a worker reach the target on the GUI thread.
        EXPECT_TRUE(wxThread::IsMain()) << texte.utf8_string();
        std::lock_guard<std::mutex> garde(verrou);
        messages.emplace_back(niveau, texte);
    }

private:
    wxLog* precedent;
    std::mutex verrou;
    std::vector<std::pair<wxLogLevel, wxString>> messages;
};

// ---------------------------------------------------------------------------------------------
// Dialogs, answered through wxTEST_DIALOG.

// Dialog expectations reported as test failures; an unexpected dialog is cancelled
// instead of being shown, so that a failing test never blocks.
class CrochetDialogues : public wxTestingModalHook
{
public:
    CrochetDialogues(const char* fichier, int ligne, const char* fonction)
        : wxTestingModalHook(fichier, ligne, fonction)
    {
    }

protected:
    int Enter(wxDialog* dialogue) override
    {
        int rc = wxTestingModalHook::Enter(dialogue);
        return rc == wxID_NONE ? wxID_CANCEL : rc;
    }
    void ReportFailure(const wxString& message) override { ADD_FAILURE() << message.utf8_string(); }
};
#undef wxTEST_DIALOG_HOOK_CLASS
#define wxTEST_DIALOG_HOOK_CLASS CrochetDialogues

// Answers a colour dialog: notes the colour it opened on, then chooses
// `couleur` and closes with `id`.
class ChoixCouleur : public wxExpectModalBase<wxColourDialog, ChoixCouleur>
{
public:
    ChoixCouleur(const wxColour& couleur, int id, wxColour* ouverte_sur = nullptr)
        : couleur(couleur), id(id), ouverte_sur(ouverte_sur)
    {
    }

protected:
    int OnInvoked(wxColourDialog* dialogue) const override
    {
        if (ouverte_sur)
            *ouverte_sur = dialogue->GetColourData().GetColour();
        dialogue->GetColourData().SetColour(couleur);
        // GTK reads the colour back from its native chooser when the dialog
        // closes with OK: put it there as a user's choice would.
        struct Acces : wxColourDialog
        {
            using wxColourDialog::ColourDataToDialog;
        };
        void (wxColourDialog::*vers_dialogue)() = &Acces::ColourDataToDialog;
        (dialogue->*vers_dialogue)();
        return id;
    }

private:
    wxColour couleur;
    int id;
    wxColour* ouverte_sur;
};

// A colour swatch button: a cancelled dialog changes nothing; a confirmed colour
// becomes both colours of the swatch and the getter's value; every dialog
// opens on the toolkit's default colour, never on the swatch's.
inline void VerifieDialogueCouleur(wxButton* bouton, const std::function<wxColour()>& getter)
{
    const wxColour defaut = wxColourData().GetColour();
    const wxColour initiale = getter();
    ASSERT_NE(initiale, defaut) << "the swatch must start on another colour than the default";

    // One dialog answered with `choisie` and `id`: it opens on the default colour and
    // leaves `attendue` in the getter and as both colours of the swatch.
    auto Dialogue = [&](const wxColour& choisie, int id, const wxColour& attendue)
    {
        SCOPED_TRACE(choisie.GetAsString(wxC2S_CSS_SYNTAX).utf8_string());
        wxColour ouverte_sur;
        ChoixCouleur reponse(choisie, id, &ouverte_sur);
        wxTEST_DIALOG(CliqueBouton(bouton), reponse);
        EXPECT_EQ(ouverte_sur, defaut);
        EXPECT_EQ(getter(), attendue);
        EXPECT_EQ(bouton->GetBackgroundColour(), attendue);
        EXPECT_EQ(bouton->GetForegroundColour(), attendue);
        return ouverte_sur;
    };
    Dialogue(wxColour(1, 2, 3), wxID_CANCEL, initiale);
    const wxColour premiere(12, 200, 77);
    Dialogue(premiere, wxID_OK, premiere);
    // The second dialog is not preset with the first choice.
    const wxColour seconde(250, 128, 3);
    EXPECT_NE(Dialogue(seconde, wxID_OK, seconde), premiere);
}

// What a directory dialog looked like when it was shown.
struct DialogueVu
{
    wxString ouvert; // the folder it opened on
    long style = 0;
    wxString titre;
};

// The folder a GTK directory chooser shows, once it has loaded it. wxDirDialog::GetPath()
// stays empty on GTK until the user accepts, so the chooser is asked directly.
inline wxString DossierCourant(wxDirDialog* dialogue)
{
    using Fonction = char* (*)(void*);
    static Fonction courant = (Fonction)dlsym(RTLD_DEFAULT, "gtk_file_chooser_get_current_folder");
    static auto libere = (void (*)(void*))dlsym(RTLD_DEFAULT, "g_free");
    if (!courant || !libere)
        return "(GTK introuvable)";
    wxString dossier;
    ProcessEventsUntil(
        [&]
        {
            char* c = courant(dialogue->GetHandle());
            if (c)
                dossier = wxString::FromUTF8(c);
            libere(c);
            return !dossier.empty();
        },
        3000);
    return dossier;
}

// Answers a directory dialog: records how it opened, chooses `chemin` and ends it with
// `reponse`.
class ChoixRepertoire : public wxExpectModalBase<wxDirDialog, ChoixRepertoire>
{
public:
    explicit ChoixRepertoire(const wxString& chemin, int reponse = wxID_OK,
                             DialogueVu* vu = nullptr)
        : chemin(chemin), reponse(reponse), vu(vu)
    {
    }

protected:
    int OnInvoked(wxDirDialog* dialogue) const override
    {
        if (vu)
        {
            vu->ouvert = DossierCourant(dialogue);
            vu->style = dialogue->GetWindowStyleFlag();
            vu->titre = dialogue->GetMessage();
        }
        if (reponse == wxID_OK)
            AccepteChemin(dialogue, chemin);
        return reponse;
    }

private:
    wxString chemin;
    int reponse;
    DialogueVu* vu;
};

#endif
