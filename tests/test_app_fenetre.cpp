// The main window's pages, the About page's texts, and the program binary
// started under the test's X server.
#include "ApplicationTest.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <wx/font.h>
#include <wx/hyperlink.h>

#include "PanelAbout.h"
#include "PanelCadres.h"
#include "PanelSaisieParametresCadre.h"
#include "PanelSaisieParametresSignature.h"

// The test's environment, passed whole to posix_spawn, so the child inherits DISPLAY and reaches
// the same X server that XOpenDisplay(nullptr) opens below.
extern char** environ;

namespace
{
// Expected labels hold accented letters, so literals are decoded as UTF-8 rather than through the
// current locale.
wxString W(const char* s)
{
    return wxString::FromUTF8(s);
}

// Labels of the static texts below `parent`, in the order Enfants yields them, so a whole page can
// be compared in one expectation.
std::vector<wxString> Textes(wxWindow* parent)
{
    std::vector<wxString> textes;
    for (wxStaticText* t : Enfants<wxStaticText>(parent))
        textes.push_back(t->GetLabel());
    return textes;
}

TEST(PageAPropos, TextesEtPresentation)
{
    FenetreTest f;
    PanelAbout* page = new PanelAbout(f.frame, -1);
    std::vector<wxStaticText*> textes = Enfants<wxStaticText>(page);
    // Every index used below rests on this count and order: title at 0, five label/value pairs at
    // 1 to 10, description at 11, then the three credit lines at 12 to 14.
    ASSERT_EQ(textes.size(), 15u);
    EXPECT_EQ(textes[0]->GetLabel(), "Tavolin");
    const wxFont police = textes[0]->GetFont();
    EXPECT_EQ(police.GetPointSize(), 20);
    EXPECT_EQ(police.GetWeight(), wxFONTWEIGHT_BOLD);
    EXPECT_EQ(police.GetStyle(), wxFONTSTYLE_NORMAL);
    EXPECT_FALSE(police.GetUnderlined());
    // The title is not clipped.
    const wxSize mesure = textes[0]->GetTextExtent("Tavolin");
    // The control must be at least as large as the rendered title in both directions, or part of
    // it would be cut off.
    EXPECT_GE(textes[0]->GetSize().x, mesure.x);
    EXPECT_GE(textes[0]->GetSize().y, mesure.y);

    const char* libelles[] = {"Version: ", "Écrit par: ", "Licence: ", "Copyright: ", "Site: "};
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(textes[1 + 2 * i]->GetLabel(), W(libelles[i]));
        EXPECT_FALSE(textes[2 + 2 * i]->GetLabel().empty()) << libelles[i];
    }
    EXPECT_TRUE(textes[10]->GetLabel().Contains("/"));

    // The description line by line: leading blanks, then the text.
    const std::pair<int, const char*> lignes[] = {
        {4, "\"Tavolin\" est une application qui permet:"},
        {6, "* d'ajouter sur une image au format jpeg:"},
        {11, "- jusqu'à 10 cadres (limité à la saisie, en interne juste limité par la mémoire "
             "disponible)"},
        {11, "- une signature"},
        {6, "* de créer une arborescence pour PHPWebGallery"},
        {6, "* de créer une arborescence libre (avec redimensionnement des images)"},
        {0, ""},
        {4, "Dans le cas de la création d'une arborescence, l'application peut:"},
        {8, "* rechercher récursivement les fichiers images à partir d'un répertoire source."},
        {8, "* recréer tous les sous-répertoires du répertoire source dans le répertoire "
            "destination."},
        {0, ""},
        {5, "Voir le site pour un mode d'emploi plus détaillé."},
        {5, "Elle est disponible sous Linux (les Unix en général) et sous Windows (NT, 2000 et "
            "XP)."},
        {5, ""},
    };
    wxString description;
    // Lines are joined with "\n" between them and none after the last; each gets its count of
    // leading spaces, so {4, "..."} yields four blanks. The final {5, ""} makes the text end in
    // "\n" plus five spaces.
    for (size_t i = 0; i < std::size(lignes); ++i)
    {
        if (i)
            description += "\n";
        description += wxString(' ', lignes[i].first) + W(lignes[i].second);
    }
    EXPECT_EQ(textes[11]->GetLabel(), description);
    EXPECT_EQ(textes[12]->GetLabel(), W("    Ce logiciel utilise wxWidgets et Magick++ :    "));
    EXPECT_TRUE(textes[13]->GetLabel().Contains("wxwidgets.org"));
    EXPECT_TRUE(textes[14]->GetLabel().Contains("Magick++"));
    // Plain texts: nothing is a link.
    EXPECT_EQ(Cherche<wxHyperlinkCtrl>(page), nullptr);
    // Centred title, left-aligned description, right-aligned addresses.
    page->SetSize(page->GetBestSize() + wxSize(200, 0));
    // The page was widened by 200 pixels beyond its best size, so centring and right alignment
    // become measurable rather than coinciding with the left edge.
    page->Layout();
    const int largeur = page->GetClientSize().x;
    const wxRect titre = textes[0]->GetRect();
    // Centre of the title within 2 pixels of the page centre, allowing for odd widths and
    // rounding.
    EXPECT_NEAR(titre.x + titre.width / 2, largeur / 2, 2);
    // Both the description's left edge and the address's right edge sit 10 pixels from the page
    // border.
    EXPECT_EQ(textes[11]->GetPosition().x, 10);
    EXPECT_EQ(textes[13]->GetRect().GetRight() + 1, largeur - 10);
}

TEST(FenetrePrincipale, TitreOngletsEtPages)
{
    FrameEssai* frame = new FrameEssai;
    frame->Show();
    // Lets pending show and layout events run before sizes and selection are read.
    ProcessEvents(30);
    EXPECT_EQ(frame->GetTitle(), "Tavolin");
    // Masked so extra style bits are allowed; only the default frame bits must all be present.
    EXPECT_EQ(frame->GetWindowStyleFlag() & wxDEFAULT_FRAME_STYLE, wxDEFAULT_FRAME_STYLE);
    wxNotebook* nb = frame->Notebook();
    EXPECT_TRUE(nb->GetWindowStyleFlag() & wxNB_LEFT);
    const char* titres[] = {"Cadres",    "Signature", "Choix des Images", "Paramètres de sortie",
                            "Résultats", "À propos"};
    ASSERT_EQ(nb->GetPageCount(), 6u);
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(nb->GetPageText(i), W(titres[i]));
    EXPECT_EQ(nb->GetSelection(), 0);
    // Each page holds its content.
    EXPECT_TRUE(Cherche<PanelCadres>(nb->GetPage(0)));
    EXPECT_TRUE(Cherche<PanelSaisieParametresSignature>(nb->GetPage(1)));
    EXPECT_TRUE(Cherche<PanelChoixImages>(nb->GetPage(2)));
    EXPECT_TRUE(Cherche<PanelParametresSortie>(nb->GetPage(3)));
    // Equality, not just presence: the results page is the very object the frame returns from
    // Resultat().
    EXPECT_EQ(Cherche<PanelResultat>(nb->GetPage(4)), frame->Resultat());
    EXPECT_TRUE(Cherche<PanelAbout>(nb->GetPage(5)));
    // The first size is the smallest.
    EXPECT_EQ(frame->GetMinSize(), frame->GetSize());
    EXPECT_EQ(frame->GetMaxSize(), wxDefaultSize);

    // A new run page: empty lines, gauges of range 10 at 0, "Encadrer" alone.
    PanelResultat* r = frame->Resultat();
    EXPECT_FALSE(r->TraitementEnCours());
    // A fresh results page holds exactly three static texts, all empty.
    EXPECT_EQ(Textes(r), (std::vector<wxString>{"", "", ""}));
    for (wxGauge* g : Enfants<wxGauge>(r))
    {
        EXPECT_EQ(g->GetRange(), 10);
        EXPECT_EQ(g->GetValue(), 0);
    }
    std::vector<wxStaticBox*> boites = Enfants<wxStaticBox>(r);
    ASSERT_EQ(boites.size(), 2u);
    EXPECT_EQ(boites[0]->GetLabel(), "Avancement Global");
    EXPECT_EQ(boites[1]->GetLabel(), "Avancement Local");
    wxButton* encadrer = BoutonLibelle(r, "Encadrer");
    ASSERT_TRUE(encadrer);
    EXPECT_TRUE(encadrer->IsShown());
    // The cancel button exists from the start but stays hidden while no run is in progress.
    wxWindow* annuler = r->FindWindow(wxID_CANCEL);
    ASSERT_TRUE(annuler);
    EXPECT_FALSE(annuler->IsShown());
    EXPECT_FALSE(annuler->GetLabel().empty());

    // Names are shown as they are: an "&" in a file name is no mnemonic.
    r->SetLabelNomFichierTraite(W("Fichier en cours: Tom & Léa.jpg"));
    r->SetLabelAvancementLocal(W("Écriture vers: DESTINATION/R&D//s"));
    std::vector<wxStaticText*> lignes = Enfants<wxStaticText>(r);
    // Index 1 holds the local progress line and index 2 the file name, regardless of the order the
    // setters were called in.
    ASSERT_EQ(lignes.size(), 3u);
    // GetLabelText removes mnemonic markers, so it returns the "&" untouched only if the setter
    // stored it as a literal character.
    EXPECT_EQ(lignes[1]->GetLabelText(), W("Écriture vers: DESTINATION/R&D//s"));
    EXPECT_EQ(lignes[2]->GetLabelText(), W("Fichier en cours: Tom & Léa.jpg"));

    // With no run, a close request destroys the window without a question.
    frame->Close();
    // Close without a run ends in Destroy, which queues the frame for deletion; the following
    // ProcessEvents performs it.
    EXPECT_TRUE(wxTheApp->IsScheduledForDestruction(frame));
    ProcessEvents(20);
}

// The window as it opens, at the size its construction gives: every tab shows in
// the strip and can be clicked, and the "Cadres" page shows its three frames whole.
TEST(FenetrePrincipale, LaPremiereTailleMontreToutesLesPages)
{
    FrameEssai* frame = new FrameEssai;
    frame->Show();
    frame->Raise();
    // A longer wait than elsewhere, so the window is mapped, raised and at its final size before
    // being measured.
    ProcessEvents(200);
    const wxRect ecran = wxGetClientDisplayRect();
    EXPECT_TRUE(ecran.Contains(frame->GetScreenRect()))
        << frame->GetSize().x << "x" << frame->GetSize().y;
    wxNotebook* nb = frame->Notebook();

    // The three frames lie inside the scrolled area, which has nothing left to scroll.
    wxScrolledWindow* sw = Cherche<wxScrolledWindow>(nb->GetPage(0));
    ASSERT_TRUE(sw);
    const std::vector<PanelSaisieParametresCadre*> cadres = Enfants<PanelSaisieParametresCadre>(sw);
    ASSERT_EQ(cadres.size(), 3u);
    // Client area from the origin, in the same coordinates as the children's rectangles.
    const wxRect visible(sw->GetClientSize());
    for (PanelSaisieParametresCadre* c : cadres)
        EXPECT_TRUE(visible.Contains(c->GetRect()));
    // A virtual size no larger than the client area leaves no scroll range in either direction.
    EXPECT_LE(sw->GetVirtualSize().y, sw->GetClientSize().y);
    EXPECT_LE(sw->GetVirtualSize().x, sw->GetClientSize().x);

    // Each tab's label lies within the strip, below the one before it.
    const wxSize taille = nb->GetSize();
    int bas_precedent = -1;
    for (size_t page = 0; page < nb->GetPageCount(); ++page)
    {
        SCOPED_TRACE(nb->GetPageText(page).utf8_string());
        wxRect etiquette;
        // Tabs are on the left (wxNB_LEFT), so only the left half is scanned, every row and every
        // second column; the union of the hit points gives each label's bounding box.
        for (int y = 0; y < taille.y; ++y)
            for (int x = 0; x < taille.x / 2; x += 2)
            {
                long flags = 0;
                if (nb->HitTest(wxPoint(x, y), &flags) == static_cast<int>(page) &&
                    (flags & wxBK_HITTEST_ONLABEL))
                    etiquette.Union(wxRect(x, y, 1, 1));
            }
        ASSERT_FALSE(etiquette.IsEmpty());
        // Starting at -1 lets the first label begin at row 0; later labels must start strictly
        // below the previous bottom, so none overlap.
        EXPECT_GT(etiquette.GetTop(), bas_precedent);
        EXPECT_LT(etiquette.GetBottom(), taille.y);
        bas_precedent = etiquette.GetBottom();
    }
    // And a click on it shows its page, the last first.
    for (int page = static_cast<int>(nb->GetPageCount()) - 1; page >= 0; --page)
    {
        SCOPED_TRACE(page);
        ASSERT_TRUE(CliqueOnglet(nb, page));
        EXPECT_TRUE(ProcessEventsUntil([&] { return nb->GetSelection() == page; }, 2000));
    }
    // It cannot be made smaller.
    EXPECT_EQ(frame->GetMinSize(), frame->GetSize());
    frame->Destroy();
    ProcessEvents(20);
}

// --- The program binary, under the test's X server ---------------------------

// Xlib reached through the symbols already loaded by the toolkit.
template <typename F> F* X(const char* nom)
{
    // F is a function type, so F* is a pointer to it, looked up among the objects already loaded
    // in the process.
    return reinterpret_cast<F*>(dlsym(RTLD_DEFAULT, nom));
}

struct Xlib
{
    Display* d = X<decltype(XOpenDisplay)>("XOpenDisplay")(nullptr);
    ~Xlib()
    {
        if (d)
            X<decltype(XCloseDisplay)>("XCloseDisplay")(d);
    }

    // Reads one 32-bit CARDINAL item of _NET_WM_PID; Xlib returns format-32 data as an array of
    // long, hence the cast. Gives -1 when the property is missing or the read does not yield
    // exactly one item.
    long Pid(Window w)
    {
        Atom type;
        int format;
        unsigned long n, reste;
        unsigned char* valeur = nullptr;
        long pid = -1;
        Atom nom = X<decltype(XInternAtom)>("XInternAtom")(d, "_NET_WM_PID", False);
        if (X<decltype(XGetWindowProperty)>("XGetWindowProperty")(d, w, nom, 0, 1, False,
                                                                  XA_CARDINAL, &type, &format, &n,
                                                                  &reste, &valeur) == Success &&
            valeur && n == 1)
            pid = *reinterpret_cast<long*>(valeur);
        if (valeur)
            X<decltype(XFree)>("XFree")(valeur);
        return pid;
    }

    // The shown top-level windows of process `pid`, with their titles.
    std::vector<std::pair<Window, std::string>> Fenetres(long pid)
    {
        std::vector<std::pair<Window, std::string>> trouvees;
        // Only direct children of the root are examined, each needing to be viewable and carry the
        // given process id.
        Window racine = X<decltype(XDefaultRootWindow)>("XDefaultRootWindow")(d), r, p;
        Window* enfants = nullptr;
        unsigned int n = 0;
        if (!X<decltype(XQueryTree)>("XQueryTree")(d, racine, &r, &p, &enfants, &n))
            return trouvees;
        for (unsigned int i = 0; i < n; ++i)
        {
            XWindowAttributes a;
            X<decltype(XGetWindowAttributes)>("XGetWindowAttributes")(d, enfants[i], &a);
            if (a.map_state != IsViewable || Pid(enfants[i]) != pid)
                continue;
            char* titre = nullptr;
            X<decltype(XFetchName)>("XFetchName")(d, enfants[i], &titre);
            // A window without a name is recorded with an empty title.
            trouvees.emplace_back(enfants[i], titre ? titre : "");
            if (titre)
                X<decltype(XFree)>("XFree")(titre);
        }
        if (enfants)
            X<decltype(XFree)>("XFree")(enfants);
        return trouvees;
    }

    // What the window manager's close box sends.
    void DemandeFermeture(Window w)
    {
        // The standard WM_PROTOCOLS client message with WM_DELETE_WINDOW in the first data word;
        // format 32 matches the long data array.
        auto atome = X<decltype(XInternAtom)>("XInternAtom");
        XEvent ev{};
        ev.xclient.type = ClientMessage;
        ev.xclient.window = w;
        ev.xclient.message_type = atome(d, "WM_PROTOCOLS", False);
        ev.xclient.format = 32;
        ev.xclient.data.l[0] = static_cast<long>(atome(d, "WM_DELETE_WINDOW", False));
        ev.xclient.data.l[1] = CurrentTime;
        X<decltype(XSendEvent)>("XSendEvent")(d, w, False, NoEventMask, &ev);
        // Flushes the output buffer so the request leaves before the caller starts waiting for the
        // process to end.
        X<decltype(XFlush)>("XFlush")(d);
    }
};

// The program binary is looked for beside the test executable: "/x/tests/essai" gives
// "/x/tests/tavolin". readlink adds no terminator, so the returned length is used; on failure the
// result is "", which access then rejects.
std::string Programme()
{
    char chemin[4096];
    ssize_t n = readlink("/proc/self/exe", chemin, sizeof chemin - 1);
    if (n <= 0)
        return "";
    std::string exe(chemin, static_cast<size_t>(n));
    return exe.substr(0, exe.rfind('/')) + "/tavolin";
}

bool AttendFinProcessus(pid_t pid, int ms, int& statut)
{
    // Polls every 20 ms without blocking; 10000 ms means up to 500 tries. True only once the child
    // is reaped, with `statut` filled in.
    for (int t = 0; t < ms; t += 20)
    {
        if (waitpid(pid, &statut, WNOHANG) == pid)
            return true;
        wxMilliSleep(20);
    }
    return false;
}

TEST(Programme, DemarreSurCadresEtFinitALaFermeture)
{
    const std::string programme = Programme();
    ASSERT_EQ(access(programme.c_str(), X_OK), 0) << programme;
    Xlib x;
    ASSERT_TRUE(x.d);
    // Arguments change nothing.
    std::string a0 = programme, a1 = "--inconnu", a2 = "fichier.jpg";
    // The strings are copied into locals so data() yields the non-const char* that argv needs; the
    // array ends with a null pointer.
    char* argv[] = {a0.data(), a1.data(), a2.data(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, programme.c_str(), nullptr, nullptr, argv, environ), 0);

    std::vector<std::pair<Window, std::string>> fenetres;
    // Polls every 50 ms for up to 15 s until at least one shown window of the child appears.
    for (int t = 0; t < 15000 && fenetres.empty(); t += 50)
    {
        wxMilliSleep(50);
        fenetres = x.Fenetres(pid);
    }
    int statut = 0;
    // Exactly one window titled "Tavolin" is required; otherwise the child is killed and reaped
    // before FAIL returns, so it does not outlive the test.
    if (fenetres.size() != 1 || fenetres[0].second != "Tavolin")
    {
        kill(pid, SIGKILL);
        AttendFinProcessus(pid, 5000, statut);
        FAIL() << "fenêtres du programme: " << fenetres.size();
    }
    x.DemandeFermeture(fenetres[0].first);
    const bool fini = AttendFinProcessus(pid, 10000, statut);
    if (!fini)
        kill(pid, SIGKILL), AttendFinProcessus(pid, 5000, statut);
    ASSERT_TRUE(fini);
    EXPECT_TRUE(WIFEXITED(statut));
    EXPECT_EQ(WEXITSTATUS(statut), 0);
}
} // namespace
