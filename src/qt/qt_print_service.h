#pragma once

#include <QPageSize>
#include <QPainter>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "win/printing.h"

class QComboBox;
class QObject;
class QPrintDialog;
class QPrinter;
class QPrintPreviewDialog;
class QPrintPreviewWidget;

namespace qthost {

class PainterCanvas;

// One document on a QPrinter (a real one, a PDF writer or a preview's). Pages are drawn as
// vectors by a painter canvas whose device pixel (0, 0) is the corner of the printable area, with
// the printer's resolution, printable and physical page, physical offsets, and two colours when
// the printer prints in grey. A job for the print scheduler (to_scheduler) asks it at EndDoc
// whether it took the document; when not, the user is told, naming the printer, and EndDoc is
// false. A document taken by a stopped queue is said too, as it waits there. User-interface
// thread only.
class QtPrintJob : public win::PrintJob {
 public:
  // on_end: called as the job goes, whether it was printed or not.
  QtPrintJob(QPrinter& printer, bool to_scheduler, std::function<void()> on_end = {});
  ~QtPrintJob() override;
  QtPrintJob(const QtPrintJob&) = delete;
  QtPrintJob& operator=(const QtPrintJob&) = delete;

  gfx::Canvas& Canvas() override;
  bool StartPage() override;
  bool EndPage() override;
  bool EndDoc() override;
  void AbortDoc() override;
  win::PrinterInfo Printer() const override { return info_; }

 private:
  QPrinter& printer_;
  bool to_scheduler_;
  QPainter painter_;
  std::unique_ptr<PainterCanvas> canvas_;
  win::PrinterInfo info_;
  std::function<void()> on_end_;
};

// The system's printers through Qt: the default printer, the print dialog, the preview dialog and
// print documents. User-interface thread only.
class QtPrintService : public win::PrintService {
 public:
  QtPrintService();
  ~QtPrintService() override;
  QtPrintService(const QtPrintService&) = delete;
  QtPrintService& operator=(const QtPrintService&) = delete;

  // Sends every document to this PDF file instead of a printer; the default printer is then an
  // A4 PDF writer whose printable area is the whole sheet. Empty: the system's printers again.
  void SetPdfOutput(const QString& path);
  // Asked before each print dialog: false prints on the current printer without asking. Unset:
  // the dialog is always shown.
  void SetPrintDialogSwitch(std::function<bool()> show_dialog) { show_dialog_ = std::move(show_dialog); }
  // How long the scheduler may take to answer before the program says it does not; tests
  // shorten it.
  void SetSchedulerAnswerMs(int ms) { answer_ms_ = ms; }

  // The printer of the last print dialog while the system has it, else the system's default
  // printer (or the PDF writer, or the file chosen for the next job); none while the scheduler
  // does not answer.
  std::optional<win::PrinterInfo> DefaultPrinter() override;
  bool PrintDialog(win::CPrintInfo& info) override;
  std::unique_ptr<win::PrintJob> StartDoc(std::string_view document_name,
                                          win::PageOrientation orientation) override;
  bool Preview(std::string_view document_name,
               const std::function<void(win::PrintJob&)>& print_pages) override;
  bool SaidWhyNotStarted() const override { return told_why_not_started_; }
  bool PrintSystemDown() const override { return answer_ && *answer_ != SchedulerAnswer::kAnswered; }
  bool SaidWhyNoPrinter() override;

 private:
  enum class SchedulerAnswer { kAnswered, kNotRunning, kSilent, kCancelled };
  static constexpr int kSchedulerAnswerMs = 4000;
  static constexpr int kForgetPollMs = 100;

  // Asks the scheduler whether it answers, at most answer_ms_, the windows repainting and
  // Esc ending the wait meanwhile. The answer holds until the program is back in the event loop
  // it was asked from: one print asks once.
  // again: asks even when this print has an answer.
  SchedulerAnswer AskScheduler(bool again = false);
  void ForgetAnswerWhenIdle(int loop_level);
  // The scheduler answered the last question of this print.
  bool SchedulerAnswered() const { return answer_ == SchedulerAnswer::kAnswered; }
  // Whether a print on this printer can go to the scheduler; when not, the user is told why.
  bool SchedulerReady(const QString& printer, bool again = false);
  // The printer a print would go to, as far as it is known without asking the scheduler.
  QString IntendedPrinter() const;
  // Whether the Print of a print dialog on this printer may go on: the scheduler answers and still
  // has the printer. When not, the user is told and the dialog ends.
  bool MayPrintFromDialog(const QPrinter& printer);
  // Qt's print dialog asks the scheduler without a time limit for each printer chosen in its
  // list and for the printer's properties: each asks it within the bound first, and a scheduler
  // that does not answer is said and leaves the dialog on its PDF file printer.
  void AskSchedulerInDialog(QPrintDialog& dialog);
  // The printer list's entry index chosen: shown to Qt's dialog after the scheduler answered,
  // else the file printer, or the entry shown before (shown) where the user ended the wait.
  void ChoosePrinterInDialog(QWidget& print_widget, QComboBox& printers, int index, int& shown);
  // Says that the scheduler, asked in the print dialog for the printer, did not answer or is not
  // running.
  void TellSchedulerDownInDialog(SchedulerAnswer answer, const QString& printer);

  // The printer of the last print dialog, else the default printer (or the PDF writer). A file
  // chosen in a print dialog stays only for the job of that dialog. A printer chosen that is no
  // longer set up gives way to the default printer, noted in gone_printer_.
  QPrinter& Printer();
  // Says that the printer chosen last went and the print goes to the default printer instead.
  void TellPrinterGone(const QPrinter& printer);
  // The preview's print button: the print dialog after the scheduler answered, or a PDF file the
  // user names when the print system is not running. Qt's own would ask the scheduler without a
  // time limit, and without one would write a file under a name the user never chose.
  void PrintFromPreview(QPrintPreviewDialog& dialog, QPrintPreviewWidget& pages, QPrinter& printer);
  // Qt's print and page setup buttons of the preview would reach the print system without a time
  // limit: each asks the scheduler first.
  void AskSchedulerOnButtons(QPrintPreviewDialog& dialog, QPrinter& printer);
  // Prints the preview's pages and closes it, or keeps it where the print was not taken.
  void PrintPreviewPages(QPrintPreviewDialog& dialog, QPrintPreviewWidget& pages);

  std::unique_ptr<QPrinter> printer_;
  QString pdf_output_;
  // The printer and sheet last chosen in a print dialog, kept while a file is printed.
  QString chosen_printer_;
  std::optional<QPageSize> chosen_paper_;
  // A print dialog chose a file for the job that follows it; cleared as that job goes.
  bool file_for_next_job_ = false;
  std::optional<SchedulerAnswer> answer_;
  bool told_why_not_started_ = false;
  int answer_ms_ = kSchedulerAnswerMs;
  // The printer last chosen, found gone as a print began; said as that print starts.
  QString gone_printer_;
  std::function<bool()> show_dialog_;
  // The preview's print went to the printer and was not taken: the preview stays open.
  bool preview_print_failed_ = false;
  // The context of the service's timers, which go with it.
  std::unique_ptr<QObject> timers_;
};

}  // namespace qthost
