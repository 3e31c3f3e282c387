/*
 * Maps a widget's object name, or failing that its class name without namespace, to the help
 * keyword of its topic and stores it as the widget's "helpKeyword" property. The table is fixed,
 * and several names share one keyword, such as the loan list and its error panel. A keyword
 * already on the widget is kept, so a caller can set its own before this runs.
 */
#include "app/help/help_keywords.h"

#include <QHash>
#include <QVariant>
#include <QWidget>

namespace mirvo::help {

QString helpKeywordForName(const QString& objectName) {
    // Built once on the first call and shared by every later call.
    static const QHash<QString, QString> keywords = {
        // The main window and its parts.
        {QStringLiteral("TformMain"), QStringLiteral("hlpHovedvindu")},
        {QStringLiteral("pnLaanList"), QStringLiteral("hlpLaaneliste")},
        {QStringLiteral("pnLaanListError"), QStringLiteral("hlpLaaneliste")},
        {QStringLiteral("TFrameNblnInput"), QStringLiteral("hlpNedbetalingslaan")},
        {QStringLiteral("TFrameRammelaanInput"), QStringLiteral("hlpRammekreditt")},
        {QStringLiteral("pnEndringerKolonner"), QStringLiteral("hlpNblnEndr")},
        {QStringLiteral("frameReports"), QStringLiteral("hlpResultater")},
        {QStringLiteral("pnKeyFigures"), QStringLiteral("hlpNokkeltall")},
        {QStringLiteral("pnSamlet"), QStringLiteral("hlpSamletBeregning")},
        {QStringLiteral("pnForlop"), QStringLiteral("hlpForlopValg")},
        {QStringLiteral("cbRentemargin"), QStringLiteral("hlpRNTMRG")},
        {QStringLiteral("edInflasjon"), QStringLiteral("hlpINFLASJON")},
        {QStringLiteral("grNedbet"), QStringLiteral("hlpNedbetalingsplan")},
        {QStringLiteral("grRentemargin"), QStringLiteral("hlpRentebuffer")},
        {QStringLiteral("grNaverdi"), QStringLiteral("hlpNaverdi")},
        {QStringLiteral("grEffrnt"), QStringLiteral("hlpRammeEffRente")},
        {QStringLiteral("grTermbelop"), QStringLiteral("hlpTerminbelopAnalyse")},
        {QStringLiteral("pnReg"), QStringLiteral("hlpCfgReg")},
        // Windows.
        {QStringLiteral("TFormStdVerdi"), QStringLiteral("hlpStdVerdier")},
        {QStringLiteral("TFormKalkulator"), QStringLiteral("hlpKalkulator")},
        {QStringLiteral("TFormAbout"), QStringLiteral("hlpOmMirvo")},
        {QStringLiteral("TFormHelp"), QStringLiteral("hlpHjelpevindu")},
        {QStringLiteral("TFormHelpEdit"), QStringLiteral("hlpHjelpEditor")},
        {QStringLiteral("TFormProduktKonfig"), QStringLiteral("hlpCfgProdList")},
        {QStringLiteral("TFormNyttProdukt"), QStringLiteral("hlpCfgProdList")},
        {QStringLiteral("TFormCalcFieldsCfg"), QStringLiteral("hlpCfgProdCalc")},
        {QStringLiteral("TFormRegCfg"), QStringLiteral("hlpCfgReg")},
        {QStringLiteral("TFormCfgLoad"), QStringLiteral("hlpCfgHent")},
        {QStringLiteral("TFormNblnInputOppsett"), QStringLiteral("hlpCfgProdScr")},
        {QStringLiteral("TFormRmlnInputOppsett"), QStringLiteral("hlpCfgProdScr")},
        {QStringLiteral("TFormInsertElement"), QStringLiteral("hlpCfgProdScr")},
        // The output dialogs.
        {QStringLiteral("FormPrint"), QStringLiteral("hlpUtskrift")},
        {QStringLiteral("FormPDF"), QStringLiteral("hlpPDF")},
        {QStringLiteral("FormEpost"), QStringLiteral("hlpEpost")},
        {QStringLiteral("FormExport"), QStringLiteral("hlpEksport")},
    };
    // QHash::value gives an empty QString for a name not in the table, which callers read as no
    // keyword.
    return keywords.value(objectName);
}

void assignHelpKeyword(QWidget* widget) {
    // A null widget, or one that already has a keyword, is left as it is, so calling again or
    // after a manual setting changes nothing.
    if (!widget || !widget->property("helpKeyword").toString().isEmpty()) return;
    QString keyword = helpKeywordForName(widget->objectName());
    if (keyword.isEmpty()) {
        // Frames renamed by their host are known by their class.
        const QString cls = QString::fromLatin1(widget->metaObject()->className());
        // Only the part after the last ':' is looked up, so "mirvo::ui::TFrameNblnInput" gives
        // "TFrameNblnInput"; a name without ':' has lastIndexOf −1, so mid(0) keeps it whole.
        keyword = helpKeywordForName(cls.mid(cls.lastIndexOf(u':') + 1));
    }
    // When neither lookup finds a keyword, no property is set and the widget stays without a help
    // keyword.
    if (!keyword.isEmpty()) widget->setProperty("helpKeyword", keyword);
}

}  // namespace mirvo::help
