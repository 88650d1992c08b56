#include "qt/qt_print_service.h"

#include <cups/cups.h>
#include <langinfo.h>
#include <locale.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QGraphicsView>
#include <QKeySequence>
#include <QMarginsF>
#include <QMetaObject>
#include <QObject>
#include <QPageLayout>
#include <QPageRanges>
#include <QPageSize>
#include <QPaintEngine>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintEngine>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSignalBlocker>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "gfx/canvas.h"
#include "platform/ids.h"
#include "platform/resources.h"
#include "qt/image_canvas.h"
#include "qt/live_wait.h"
#include "win/controls.h"
#include "win/frame_window.h"
#include "win/menu.h"
#include "win/printing.h"
#include "win/prompt.h"
#include "win/win_strings.h"
#include "win/window.h"

namespace qthost {

namespace {

QWidget* DialogParent() { return QApplication::activeWindow(); }

// Whether a document on the printer can go anywhere. Qt lets a queue that went away since it was
// chosen take the pages and drops them without a word; on a machine without printers it gives a
// PDF writer with no file, which does the same.
bool Reachable(const QPrinter& printer) {
  if (printer.outputFormat() == QPrinter::PdfFormat) return !printer.outputFileName().isEmpty();
  return !QPrinterInfo::printerInfo(printer.printerName()).isNull();
}

// The text of a command in the main window's menu as it reads, without key letter and key hint.
std::optional<std::string> CommandTitle(int command) {
  auto* frame = dynamic_cast<win::FrameWindow*>(win::Windows().MainWindow());
  const win::Menu* menu = frame != nullptr ? frame->GetMenu() : nullptr;
  const win::MenuItem* item = menu != nullptr ? menu->FindItem(command) : nullptr;
  if (item == nullptr) return std::nullopt;
  return win::WithoutMnemonic(item->text.substr(0, item->text.find('\t')));
}

// The preview's tool bar hides what does not fit behind an overflow button, out of reach of the
// keys, and its buttons take no focus: the dialog grows to the bar's width where the screen has
// room, and Tab reaches every button.
void ShowWholeToolBar(QDialog& dialog) {
  auto* bar = dialog.findChild<QToolBar*>();
  if (bar == nullptr) return;
  for (QToolButton* button : bar->findChildren<QToolButton*>()) button->setFocusPolicy(Qt::TabFocus);
  // Once shown, at the size Qt gives it: only then do the bar's and the dialog's widths tell.
  QTimer::singleShot(0, &dialog, [&dialog, bar] {
    const QScreen* screen = dialog.screen();
    if (screen == nullptr) return;
    constexpr int kFrameMargin = 16;
    const int wanted = bar->sizeHint().width() + dialog.width() - bar->width() + kFrameMargin;
    const int room = screen->availableGeometry().width() - kFrameMargin;
    if (dialog.width() < wanted) dialog.resize(std::min(wanted, room), dialog.height());
  });
}

// The dialog opens with the keys on the pages' widget, which shows no mark: the page view inside
// it takes them, and shows that it has them from the start.
void GivePageViewTheKeys(QPrintPreviewDialog& dialog) {
  auto* pages = dialog.findChild<QPrintPreviewWidget*>();
  auto* view = pages != nullptr ? pages->findChild<QGraphicsView*>() : nullptr;
  if (view != nullptr) pages->setFocusProxy(view);
}

// PageUp, PageDown, Home and End turn the pages as the preview's page buttons do, wherever the
// keys are in the dialog.
void TurnPagesByKeys(QPrintPreviewDialog& dialog) {
  auto* pages = dialog.findChild<QPrintPreviewWidget*>();
  if (pages == nullptr) return;
  const auto turn = [&dialog, pages](QKeySequence key, auto page_for) {
    auto* shortcut = new QShortcut(key, &dialog);
    QObject::connect(shortcut, &QShortcut::activated, pages, [pages, page_for] {
      pages->setCurrentPage(
          std::clamp(page_for(pages->currentPage(), pages->pageCount()), 1, std::max(1, pages->pageCount())));
      // The dialog's page box and page buttons follow this signal; a page set from outside
      // raises none of its own.
      emit pages->previewChanged();
    });
  };
  turn(QKeySequence(Qt::Key_PageUp), [](int page, int) { return page - 1; });
  turn(QKeySequence(Qt::Key_PageDown), [](int page, int) { return page + 1; });
  turn(QKeySequence(Qt::Key_Home), [](int, int) { return 1; });
  turn(QKeySequence(Qt::Key_End), [](int, int count) { return count; });
}

void ReplaceFirst(std::string& text, std::string_view placeholder, const std::string& value) {
  if (const size_t at = text.find(placeholder); at != std::string::npos)
    text.replace(at, placeholder.size(), value);
}

// Qt hands the finished document to the print scheduler as its painter ends and drops the
// scheduler's answer: a queue that refuses jobs, or a scheduler that went away while the job went
// out, would lose the print without a word. The answer is the last one of this thread.
std::optional<std::string> SchedulerRefusal() {
  if (cupsLastError() < IPP_STATUS_REDIRECTION_OTHER_SITE) return std::nullopt;
  // A connection that broke leaves the text of no error ("Success"): the status's name then.
  const char* reason = cupsLastErrorString();
  const bool told = reason != nullptr && *reason != '\0' && std::string_view(reason) != std::strerror(0);
  return std::string(told ? reason : ippErrorString(cupsLastError()));
}

// The sheet this computer's locale prints on; A4 where it names none.
QPageSize LocalePaper() {
  const locale_t locale = ::newlocale(LC_PAPER_MASK, "", static_cast<locale_t>(0));
  if (locale == static_cast<locale_t>(0)) return QPageSize(QPageSize::A4);
  const auto number = [locale](nl_item item) {
    return static_cast<int>(reinterpret_cast<intptr_t>(::nl_langinfo_l(item, locale)));
  };
  const int width_mm = number(_NL_PAPER_WIDTH);
  const int height_mm = number(_NL_PAPER_HEIGHT);
  ::freelocale(locale);
  if (width_mm <= 0 || height_mm <= 0) return QPageSize(QPageSize::A4);
  return QPageSize(QSizeF(width_mm, height_mm), QPageSize::Millimeter);
}

// The printer's queue is stopped: it holds its jobs until someone starts it again.
bool QueueStopped(const std::string& printer) {
  cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, printer.c_str(), nullptr);
  if (dest == nullptr) return false;
  const char* state = cupsGetOption("printer-state", dest->num_options, dest->options);
  const bool stopped = state != nullptr && std::string_view(state) == std::to_string(IPP_PSTATE_STOPPED);
  cupsFreeDests(1, dest);
  return stopped;
}

void Tell(std::string text, const std::string& first, const std::string& second, unsigned icon) {
  ReplaceFirst(text, "%1", first);
  ReplaceFirst(text, "%2", second);
  win::CurrentPrompt().MessageBox(text, win::Windows().AppTitle(), win::kMbOk | icon);
}

// One question to the scheduler on a connection of its own, asked on a thread of its own. Shared
// by that thread and the window's, which may stop waiting first.
struct SchedulerQuestion {
  std::atomic<bool> done = false;
  std::atomic<bool> timed_out = false;
  std::atomic<bool> answered = false;
  int cancel = 0;
};

void AskOnThisThread(SchedulerQuestion& question, const std::string& server, int port,
                     http_encryption_t encryption, int timeout_ms) {
  http_t* http =
      httpConnect2(server.c_str(), port, nullptr, AF_UNSPEC, encryption, 1, timeout_ms, &question.cancel);
  if (http != nullptr) {
    httpSetTimeout(
        http, timeout_ms / 1000.0,
        [](http_t*, void* data) {
          static_cast<SchedulerQuestion*>(data)->timed_out = true;
          return 0;
        },
        &question);
    ipp_t* response = cupsDoRequest(http, ippNewRequest(IPP_OP_CUPS_GET_DEFAULT), "/");
    question.answered = response != nullptr;
    ippDelete(response);
    httpClose(http);
  }
  question.done = true;
}

// Asks the scheduler of this thread, which Qt asks (the settings of the print system are per
// thread), on a thread of its own. Shared with that thread, which ends by its own timeout when
// nobody waits for it any more.
std::shared_ptr<SchedulerQuestion> AskOnAThreadOfItsOwn(int timeout_ms) {
  auto question = std::make_shared<SchedulerQuestion>();
  std::thread([question, server = std::string(cupsServer()), port = ippPort(), encryption = cupsEncryption(),
               timeout_ms] {
    AskOnThisThread(*question, server, port, encryption, timeout_ms);
  }).detach();
  return question;
}

// A scheduler's socket that is never there.
constexpr const char* kNoScheduler = "/nonexistent/zk470-no-scheduler.sock";

// How the scheduler met a question asked during a job.
enum class JobSchedulerState { kAnswers, kSilent, kGone };

// How long a job waits for the scheduler's answer; the messages name it.
constexpr int kJobAnswerMs = 4000;

// Whether the scheduler answers a question, asked on a connection of its own: one that ended while
// a job went out answers none at once, one that only refused the job does. A busy one gets the
// time a print gives it, the windows repainting meanwhile.
JobSchedulerState AskSchedulerInJob() {
  const std::shared_ptr<SchedulerQuestion> question = AskOnAThreadOfItsOwn(kJobAnswerMs);
  if (WaitLive([&question] { return question->done.load(); }, kJobAnswerMs, false) ==
      LiveWaitEnd::kTimeLimit) {
    question->cancel = 1;
    return JobSchedulerState::kSilent;
  }
  if (question->answered) return JobSchedulerState::kAnswers;
  return question->timed_out ? JobSchedulerState::kSilent : JobSchedulerState::kGone;
}

// A print dialog whose Print first asks whether the print may go on; when not, the dialog closes
// as cancelled.
class PrintDialogAsking : public QPrintDialog {
 public:
  PrintDialogAsking(QPrinter* printer, QWidget* parent, std::function<bool()> may_print)
      : QPrintDialog(printer, parent), may_print_(std::move(may_print)) {}

  void accept() override {
    if (may_print_()) {
      QPrintDialog::accept();
    } else {
      reject();
    }
  }

 private:
  std::function<bool()> may_print_;
};

// The entry of Qt's printer list that prints to a PDF file: the last, after a separator.
std::optional<int> FilePrinterEntry(const QComboBox& printers) {
  const int count = printers.count();
  if (count < 2 || printers.itemData(count - 2, Qt::AccessibleDescriptionRole).toString() != "separator")
    return std::nullopt;
  return count - 1;
}

win::PrinterInfo PrinterOnPaper(const QString& name, const QPageSize& paper) {
  const QSizeF size = paper.size(QPageSize::Millimeter);
  return win::PrinterInfo{name.toStdString(), static_cast<int>(std::lround(size.width())),
                          static_cast<int>(std::lround(size.height())), true};
}

// Qt keeps a printer's CUPS job options (pages per sheet, page set) in its print engine.
constexpr auto kCupsOptions = static_cast<QPrintEngine::PrintEnginePropertyKey>(0xfe00);

// What a print dialog changes on its printer before the user confirms it: a move in the printer
// list sets the printer at once, its properties set the sheet and the job options. A cancelled
// dialog puts them back, so that no later print goes where the user did not choose.
class PrinterSettings {
 public:
  explicit PrinterSettings(const QPrinter& printer)
      : format_(printer.outputFormat()),
        name_(printer.printerName()),
        file_(printer.outputFileName()),
        layout_(printer.pageLayout()),
        color_(printer.colorMode()),
        duplex_(printer.duplex()),
        copies_(printer.copyCount()),
        collate_(printer.collateCopies()),
        order_(printer.pageOrder()),
        range_(printer.printRange()),
        pages_(printer.pageRanges()),
        cups_options_(printer.printEngine() != nullptr ? printer.printEngine()->property(kCupsOptions)
                                                       : QVariant()) {}

  // Puts the settings back on the printer. A printer of the system's that the dialog left is not
  // set again while the scheduler does not answer (scheduler_answers false): Qt would ask it
  // without a time limit. False then, and the printer is as the dialog left it.
  bool PutBack(QPrinter& printer, bool scheduler_answers) const {
    const bool moved = printer.outputFormat() != format_ || printer.printerName() != name_;
    if (moved && format_ == QPrinter::NativeFormat && !scheduler_answers) return false;
    if (format_ == QPrinter::PdfFormat) {
      printer.setOutputFormat(QPrinter::PdfFormat);
      // An empty name would turn the printer back to the system's.
      if (!file_.isEmpty()) printer.setOutputFileName(file_);
    } else {
      printer.setOutputFormat(QPrinter::NativeFormat);
      printer.setPrinterName(name_);
    }
    printer.setPageLayout(layout_);
    printer.setColorMode(color_);
    printer.setDuplex(duplex_);
    printer.setCopyCount(copies_);
    printer.setCollateCopies(collate_);
    printer.setPageOrder(order_);
    printer.setPrintRange(range_);
    printer.setPageRanges(pages_);
    if (QPrintEngine* engine = printer.printEngine(); engine != nullptr && cups_options_.isValid())
      engine->setProperty(kCupsOptions, cups_options_);
    return true;
  }

 private:
  QPrinter::OutputFormat format_;
  QString name_;
  QString file_;
  QPageLayout layout_;
  QPrinter::ColorMode color_;
  QPrinter::DuplexMode duplex_;
  int copies_;
  bool collate_;
  QPrinter::PageOrder order_;
  QPrinter::PrintRange range_;
  QPageRanges pages_;
  QVariant cups_options_;
};

}  // namespace

QtPrintJob::QtPrintJob(QPrinter& printer, bool to_scheduler, std::function<void()> on_end)
    : printer_(printer), to_scheduler_(to_scheduler), on_end_(std::move(on_end)) {
  // The device is the printable area, as a printer's device context is; the physical page and
  // the offsets of the printable area on it come with it.
  const int dpi = printer.resolution();
  const QRect page = printer.pageRect(QPrinter::DevicePixel).toRect();
  const QRect paper = printer.paperRect(QPrinter::DevicePixel).toRect();
  const bool grey = printer.colorMode() == QPrinter::GrayScale;
  gfx::DeviceInfo device;
  device.dpi_x = dpi;
  device.dpi_y = dpi;
  device.width_px = std::max(1, page.width());
  device.height_px = std::max(1, page.height());
  device.width_mm = static_cast<int32_t>(std::lround(page.width() * 25.4 / dpi));
  device.height_mm = static_cast<int32_t>(std::lround(page.height() * 25.4 / dpi));
  device.physical_width_px = paper.width();
  device.physical_height_px = paper.height();
  device.physical_offset_x_px = page.left() - paper.left();
  device.physical_offset_y_px = page.top() - paper.top();
  device.bits_per_pixel = grey ? 1 : 24;
  device.num_colors = grey ? 2 : -1;
  canvas_ = std::make_unique<PainterCanvas>(painter_, device);
  info_.name = printer.printerName().toStdString();
  if (info_.name.empty()) info_.name = printer.outputFileName().toStdString();
  const QSizeF paper_mm = printer.paperRect(QPrinter::Millimeter).size();
  info_.paper_width_mm = static_cast<int>(std::lround(paper_mm.width()));
  info_.paper_height_mm = static_cast<int>(std::lround(paper_mm.height()));
  info_.color = !grey;
}

QtPrintJob::~QtPrintJob() {
  // The canvas draws through the painter: it goes first.
  canvas_.reset();
  if (painter_.isActive()) painter_.end();
  if (on_end_) on_end_();
}

gfx::Canvas& QtPrintJob::Canvas() { return *canvas_; }

bool QtPrintJob::StartPage() {
  if (!painter_.isActive()) return painter_.begin(&printer_);
  return printer_.newPage();
}

bool QtPrintJob::EndPage() { return painter_.isActive(); }

bool QtPrintJob::EndDoc() {
  if (!painter_.isActive()) return true;
  // Qt hands the document to the scheduler as the painter ends, without a time limit: a scheduler
  // that stopped answering while the pages were laid out would hold the window.
  if (to_scheduler_ && AskSchedulerInJob() == JobSchedulerState::kSilent) {
    AbortDoc();
    constexpr int kMsPerSecond = 1000;
    Tell(platform::Resources().LoadString(win::kIdsPrintSystemSilent), info_.name,
         std::to_string(kJobAnswerMs / kMsPerSecond), win::kMbIconExclamation);
    return false;
  }
  if (!painter_.end()) return false;
  if (!to_scheduler_) return true;
  const std::optional<std::string> refusal = SchedulerRefusal();
  // Not refused: the print system went while the document went out to it. Qt may have asked it
  // again since, which leaves the answer of that question, not the job's, so whether it still
  // listens tells.
  if (AskSchedulerInJob() != JobSchedulerState::kAnswers) {
    Tell(platform::Resources().LoadString(win::kIdsPrintSystemStoppedInJob), info_.name, {},
         win::kMbIconExclamation);
    return false;
  }
  if (!refusal) {
    // Taken, but a stopped queue only holds it: the user would wait for paper that never comes.
    if (QueueStopped(info_.name))
      Tell(platform::Resources().LoadString(win::kIdsPrintQueueStopped), info_.name, {},
           win::kMbIconInformation);
    return true;
  }
  // A queue removed since it was chosen refuses with a system error's text that names nothing.
  if (!Reachable(printer_)) {
    Tell(platform::Resources().LoadString(win::kIdsPrinterRemoved), info_.name, {}, win::kMbIconExclamation);
    return false;
  }
  Tell(platform::Resources().LoadString(win::kIdsPrintNotAccepted), info_.name, *refusal,
       win::kMbIconExclamation);
  return false;
}

void QtPrintJob::AbortDoc() {
  printer_.abort();
  if (!painter_.isActive()) return;
  if (!to_scheduler_) {
    painter_.end();
    return;
  }
  // Qt's printer cannot abort: ending the painter hands the pages to the scheduler, without a time
  // limit. Pointed at no scheduler for that moment, the hand-over fails at once and the pages go.
  const std::string server = cupsServer();
  cupsSetServer(kNoScheduler);
  painter_.end();
  cupsSetServer(server.c_str());
}

QtPrintService::QtPrintService() : timers_(std::make_unique<QObject>()) {}

QtPrintService::SchedulerAnswer QtPrintService::AskScheduler(bool again) {
  if (answer_ && !again) return *answer_;
  const std::shared_ptr<SchedulerQuestion> question = AskOnAThreadOfItsOwn(answer_ms_);
  // The windows repaint meanwhile; the user's input waits, but Esc. The wait ends on the window's
  // own clock: the library's timeouts run over the bound by a second or two, and the message
  // names the bound as the time the user waited.
  const LiveWaitEnd end = WaitLive([&question] { return question->done.load(); }, answer_ms_, true);
  SchedulerAnswer answer = SchedulerAnswer::kAnswered;
  if (end == LiveWaitEnd::kEscape) {
    question->cancel = 1;
    answer = SchedulerAnswer::kCancelled;
  } else if (end == LiveWaitEnd::kTimeLimit) {
    question->cancel = 1;
    answer = SchedulerAnswer::kSilent;
  } else if (!question->answered) {
    answer = question->timed_out ? SchedulerAnswer::kSilent : SchedulerAnswer::kNotRunning;
  }
  // Kept for the rest of this print: each step asks, a silent scheduler would keep each waiting,
  // and a wait the user ended stays ended.
  answer_ = answer;
  ForgetAnswerWhenIdle(QThread::currentThread()->loopLevel());
  return answer;
}

void QtPrintService::ForgetAnswerWhenIdle(int loop_level) {
  QTimer::singleShot(kForgetPollMs, timers_.get(), [this, loop_level] {
    if (QThread::currentThread()->loopLevel() <= loop_level) {
      answer_.reset();
    } else {
      ForgetAnswerWhenIdle(loop_level);
    }
  });
}

bool QtPrintService::SchedulerReady(const QString& printer, bool again) {
  const SchedulerAnswer answer = AskScheduler(again);
  if (answer == SchedulerAnswer::kAnswered) return true;
  told_why_not_started_ = true;
  if (answer == SchedulerAnswer::kCancelled) return false;
  const bool silent = answer == SchedulerAnswer::kSilent;
  constexpr int kMsPerSecond = 1000;
  const std::string seconds = std::to_string((answer_ms_ + kMsPerSecond - 1) / kMsPerSecond);
  const std::string name = printer.toStdString();
  int text = silent ? win::kIdsPrintSystemSilent : win::kIdsPrintSystemAbsent;
  if (name.empty()) text = silent ? win::kIdsPrintSystemSilentNoName : win::kIdsPrintSystemAbsentNoName;
  Tell(platform::Resources().LoadString(text), name.empty() ? seconds : name, seconds,
       win::kMbIconExclamation);
  return false;
}

bool QtPrintService::SaidWhyNoPrinter() {
  if (!PrintSystemDown()) return false;
  // The answer of this print holds: said at once, or nothing where the user ended the wait.
  SchedulerReady(IntendedPrinter());
  return true;
}

QString QtPrintService::IntendedPrinter() const {
  if (printer_ && printer_->outputFormat() == QPrinter::NativeFormat) return printer_->printerName();
  return chosen_printer_;
}
QtPrintService::~QtPrintService() = default;

void QtPrintService::SetPdfOutput(const QString& path) {
  pdf_output_ = path;
  printer_.reset();
}

QPrinter& QtPrintService::Printer() {
  // A file chosen in a print dialog was for that print alone: the next goes to the printer again,
  // and no later print overwrites the file without the dialog's question.
  if (printer_ && pdf_output_.isEmpty() && printer_->outputFormat() == QPrinter::PdfFormat &&
      !file_for_next_job_)
    printer_.reset();
  // A queue removed since it was chosen would take the pages and drop them without a word.
  if (printer_ && pdf_output_.isEmpty() && printer_->outputFormat() == QPrinter::NativeFormat &&
      !Reachable(*printer_)) {
    gone_printer_ = printer_->printerName();
    printer_.reset();
  }
  if (!printer_) {
    printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (!pdf_output_.isEmpty()) {
      printer_->setOutputFormat(QPrinter::PdfFormat);
      printer_->setOutputFileName(pdf_output_);
      printer_->setPageSize(QPageSize(QPageSize::A4));
      printer_->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    } else {
      if (!chosen_printer_.isEmpty() && !QPrinterInfo::printerInfo(chosen_printer_).isNull()) {
        printer_->setPrinterName(chosen_printer_);
      } else if (!chosen_printer_.isEmpty()) {
        gone_printer_ = chosen_printer_;
        chosen_printer_.clear();
        chosen_paper_.reset();
      }
      if (chosen_paper_ && printer_->printerName() == chosen_printer_) {
        printer_->setPageSize(*chosen_paper_);
      } else if (const QPageSize paper = QPrinterInfo::printerInfo(printer_->printerName()).defaultPageSize();
                 paper.isValid()) {
        // Qt starts every printer on A4; the queue's own sheet is the one it is loaded with.
        printer_->setPageSize(paper);
      }
    }
  }
  // The program places everything from the corner of the printable area.
  printer_->setFullPage(false);
  return *printer_;
}

std::optional<win::PrinterInfo> QtPrintService::DefaultPrinter() {
  if (!pdf_output_.isEmpty()) return PrinterOnPaper("PDF", Printer().pageLayout().pageSize());
  if (printer_ && printer_->outputFormat() == QPrinter::PdfFormat && file_for_next_job_)
    return PrinterOnPaper(printer_->outputFileName(), printer_->pageLayout().pageSize());
  // Qt asks the scheduler without a time limit; the print that follows says why there is none.
  if (AskScheduler() != SchedulerAnswer::kAnswered) return std::nullopt;
  // The printer chosen in the last print dialog is the program's printer from then on, while it is
  // there: what is laid out for the next job must fit the sheet that job goes to.
  if (printer_ && printer_->outputFormat() == QPrinter::NativeFormat && Reachable(*printer_))
    return PrinterOnPaper(printer_->printerName(), printer_->pageLayout().pageSize());
  if (const QPrinterInfo chosen = QPrinterInfo::printerInfo(chosen_printer_);
      !chosen_printer_.isEmpty() && !chosen.isNull())
    return PrinterOnPaper(chosen_printer_, chosen_paper_.value_or(chosen.defaultPageSize()));
  const QPrinterInfo info = QPrinterInfo::defaultPrinter();
  if (info.isNull()) return std::nullopt;
  return PrinterOnPaper(info.printerName(), info.defaultPageSize());
}

bool QtPrintService::PrintDialog(win::CPrintInfo& info) {
  if (show_dialog_ && !show_dialog_()) return true;
  // A dialog without the scheduler offers only a file, under a name the user never chose.
  if (pdf_output_.isEmpty() && !SchedulerReady(IntendedPrinter())) return false;
  QPrinter& printer = Printer();
  const PrinterSettings before(printer);
  const QString gone_before = gone_printer_;
  const bool file_before = file_for_next_job_;
  // The dialog shows the printer the print goes to.
  gone_printer_.clear();
  file_for_next_job_ = false;
  // Qt asks the scheduler about the chosen printer as the dialog closes, without a time limit: the
  // scheduler, which may have stopped answering while the dialog was open, is asked first.
  PrintDialogAsking dialog(&printer, DialogParent(),
                           [this, &printer] { return MayPrintFromDialog(printer); });
  AskSchedulerInDialog(dialog);
  dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
  dialog.setMinMax(info.min_page, std::max(info.min_page, info.max_page));
  dialog.setFromTo(info.from_page, std::min(info.to_page, info.max_page));
  if (dialog.exec() != QDialog::Accepted) {
    // Cancelled: the next print goes where it would have gone without the dialog. A printer the
    // dialog left while the scheduler did not answer is made anew once the scheduler answers.
    if (!before.PutBack(printer, SchedulerAnswered())) printer_.reset();
    gone_printer_ = gone_before;
    file_for_next_job_ = file_before;
    return false;
  }
  if (printer.outputFormat() == QPrinter::NativeFormat) {
    chosen_printer_ = printer.printerName();
    chosen_paper_ = printer.pageLayout().pageSize();
  } else {
    file_for_next_job_ = pdf_output_.isEmpty();
  }
  if (dialog.printRange() == QAbstractPrintDialog::PageRange) {
    info.from_page = dialog.fromPage();
    info.to_page = dialog.toPage();
  }
  return true;
}

void QtPrintService::TellPrinterGone(const QPrinter& printer) {
  const std::string gone = gone_printer_.toStdString();
  gone_printer_.clear();
  if (printer.outputFormat() != QPrinter::NativeFormat) return;
  Tell(platform::Resources().LoadString(win::kIdsPrinterGone), gone, printer.printerName().toStdString(),
       win::kMbIconInformation);
}

std::unique_ptr<win::PrintJob> QtPrintService::StartDoc(std::string_view document_name,
                                                        win::PageOrientation orientation) {
  told_why_not_started_ = false;
  const bool to_file = !pdf_output_.isEmpty() || file_for_next_job_;
  if (!to_file && !SchedulerReady(IntendedPrinter())) return nullptr;
  QPrinter& printer = Printer();
  // No printer at all: the caller says that none is there.
  if (!printer.isValid() || !Reachable(printer)) return nullptr;
  if (!gone_printer_.isEmpty()) TellPrinterGone(printer);
  printer.setDocName(QString::fromUtf8(document_name.data(), static_cast<qsizetype>(document_name.size())));
  printer.setPageOrientation(orientation == win::PageOrientation::kLandscape ? QPageLayout::Landscape
                                                                             : QPageLayout::Portrait);
  // The job of a file chosen in the print dialog is that file's only job.
  return std::make_unique<QtPrintJob>(printer, printer.outputFormat() == QPrinter::NativeFormat,
                                      [this] { file_for_next_job_ = false; });
}

bool QtPrintService::Preview(std::string_view document_name,
                             const std::function<void(win::PrintJob&)>& print_pages) {
  // Without a scheduler the preview lays its pages out on the locale's sheet; a silent one would
  // hang it.
  bool print_system = true;
  if (pdf_output_.isEmpty()) {
    const SchedulerAnswer answer = AskScheduler();
    if (answer == SchedulerAnswer::kCancelled) return false;
    if (answer == SchedulerAnswer::kSilent) return SchedulerReady(IntendedPrinter());
    print_system = answer == SchedulerAnswer::kAnswered;
  }
  QPrinter& printer = Printer();
  // Its print button opens the print dialog, which shows the printer the print goes to.
  gone_printer_.clear();
  // Without printers Qt gives a PDF writer on a sheet of its own; the letters are laid out on the
  // locale's.
  if (pdf_output_.isEmpty() && printer.outputFormat() == QPrinter::PdfFormat)
    printer.setPageSize(LocalePaper());
  if (!print_system)
    Tell(platform::Resources().LoadString(win::kIdsPreviewWithoutPrintSystem), {}, {},
         win::kMbIconInformation);
  printer.setDocName(QString::fromUtf8(document_name.data(), static_cast<qsizetype>(document_name.size())));
  // The pages of the print loop are upright, whatever the job before was.
  printer.setPageOrientation(QPageLayout::Portrait);
  QPrintPreviewDialog dialog(&printer, DialogParent());
  // Named as the menu command that opens it, in the program's language rather than Qt's.
  if (const std::optional<std::string> title = CommandTitle(cmd::kFilePrintPreview))
    dialog.setWindowTitle(QString::fromStdString(*title));
  QObject::connect(
      &dialog, &QPrintPreviewDialog::paintRequested, &dialog, [this, &print_pages](QPrinter* target) {
        // The preview draws its pages with an engine of its own; its print button prints them on the
        // printer, which the scheduler may refuse like any other job.
        const bool printing =
            target->paintEngine() != nullptr && target->paintEngine()->type() != QPaintEngine::Picture;
        QtPrintJob job(*target, printing && target->outputFormat() == QPrinter::NativeFormat);
        print_pages(job);
        if (!job.EndDoc() && printing) preview_print_failed_ = true;
      });
  TurnPagesByKeys(dialog);
  GivePageViewTheKeys(dialog);
  ShowWholeToolBar(dialog);
  AskSchedulerOnButtons(dialog, printer);
  dialog.exec();
  return true;
}

void QtPrintService::AskSchedulerOnButtons(QPrintPreviewDialog& dialog, QPrinter& printer) {
  auto* pages = dialog.findChild<QPrintPreviewWidget*>();
  for (QAction* action : dialog.findChildren<QAction*>()) {
    if (pages != nullptr && QObject::disconnect(action, SIGNAL(triggered(bool)), &dialog, SLOT(_q_print()))) {
      QObject::connect(action, &QAction::triggered, &dialog,
                       [this, &dialog, pages, &printer] { PrintFromPreview(dialog, *pages, printer); });
    } else if (QObject::disconnect(action, SIGNAL(triggered(bool)), &dialog, SLOT(_q_pageSetup()))) {
      QObject::connect(action, &QAction::triggered, &dialog, [this, &dialog] {
        const SchedulerAnswer answer =
            pdf_output_.isEmpty() ? AskScheduler(true) : SchedulerAnswer::kAnswered;
        if (answer == SchedulerAnswer::kSilent) SchedulerReady(IntendedPrinter());
        if (answer == SchedulerAnswer::kAnswered || answer == SchedulerAnswer::kNotRunning)
          QMetaObject::invokeMethod(&dialog, "_q_pageSetup");
      });
    }
  }
}

void QtPrintService::PrintFromPreview(QPrintPreviewDialog& dialog, QPrintPreviewWidget& pages,
                                      QPrinter& printer) {
  if (pdf_output_.isEmpty()) {
    // Asked again: the scheduler may have stopped answering while the preview was open.
    const SchedulerAnswer answer = AskScheduler(true);
    if (answer == SchedulerAnswer::kCancelled) return;
    if (answer == SchedulerAnswer::kSilent) {
      SchedulerReady(printer.printerName());
      return;
    }
    if (answer == SchedulerAnswer::kNotRunning) {
      win::FileDialogRequest request;
      request.open = false;
      request.title = platform::Resources().LoadString(win::kIdsPrintToFileTitle);
      request.filter = platform::Resources().LoadString(win::kIdsPrintToFileFilter);
      request.default_extension = "pdf";
      request.file_name = printer.docName().toStdString() + ".pdf";
      const std::optional<std::string> file = win::CurrentPrompt().ChooseFile(request);
      if (!file) return;
      printer.setOutputFormat(QPrinter::PdfFormat);
      printer.setOutputFileName(QString::fromStdString(*file));
      PrintPreviewPages(dialog, pages);
      return;
    }
  }
  const PrinterSettings before(printer);
  PrintDialogAsking print_dialog(&printer, &dialog, [this, &printer] { return MayPrintFromDialog(printer); });
  AskSchedulerInDialog(print_dialog);
  if (print_dialog.exec() != QDialog::Accepted) {
    // The preview and the prints after it keep their printer. Where the dialog went to the file
    // printer while the scheduler did not answer, that stays for this preview only.
    (void)before.PutBack(printer, SchedulerAnswered());
    return;
  }
  PrintPreviewPages(dialog, pages);
}

void QtPrintService::PrintPreviewPages(QPrintPreviewDialog& dialog, QPrintPreviewWidget& pages) {
  preview_print_failed_ = false;
  pages.print();
  if (!preview_print_failed_) {
    dialog.accept();
    return;
  }
  // A print the scheduler did not take was said; the pages stay for another try, which goes to
  // the printer the dialog chose, on its sheet: laid out anew there, they show what it prints.
  pages.updatePreview();
}

bool QtPrintService::MayPrintFromDialog(const QPrinter& printer) {
  if (printer.outputFormat() != QPrinter::NativeFormat) return true;
  if (!SchedulerReady(printer.printerName(), true)) return false;
  // Removed while the dialog was open: the scheduler would refuse the job with a system error's
  // text that names no printer.
  if (Reachable(printer)) return true;
  told_why_not_started_ = true;
  Tell(platform::Resources().LoadString(win::kIdsPrinterRemoved), printer.printerName().toStdString(), {},
       win::kMbIconExclamation);
  return false;
}

void QtPrintService::AskSchedulerInDialog(QPrintDialog& dialog) {
  QWidget* print_widget = nullptr;
  for (QWidget* child : dialog.findChildren<QWidget*>()) {
    if (std::string_view(child->metaObject()->className()) == "QUnixPrintWidget") print_widget = child;
  }
  auto* printers = print_widget != nullptr ? print_widget->findChild<QComboBox*>("printers") : nullptr;
  auto* properties = print_widget != nullptr ? print_widget->findChild<QPushButton*>("properties") : nullptr;
  if (printers == nullptr || properties == nullptr) return;
  if (QObject::disconnect(printers, SIGNAL(currentIndexChanged(int)), print_widget,
                          SLOT(_q_printerChanged(int)))) {
    QObject::connect(printers, &QComboBox::currentIndexChanged, print_widget,
                     [this, print_widget, printers, shown = printers->currentIndex()](int index) mutable {
                       ChoosePrinterInDialog(*print_widget, *printers, index, shown);
                     });
  }
  if (QObject::disconnect(properties, SIGNAL(clicked()), print_widget, SLOT(_q_btnPropertiesClicked()))) {
    QObject::connect(properties, &QPushButton::clicked, print_widget, [this, print_widget, printers] {
      if (printers->currentIndex() != FilePrinterEntry(*printers)) {
        const SchedulerAnswer answer = AskScheduler(true);
        if (answer == SchedulerAnswer::kCancelled) return;
        if (answer != SchedulerAnswer::kAnswered) {
          TellSchedulerDownInDialog(answer, printers->currentText());
          // Through the list's own handler, as a choice of the user's.
          if (const std::optional<int> file = FilePrinterEntry(*printers)) printers->setCurrentIndex(*file);
          return;
        }
      }
      QMetaObject::invokeMethod(print_widget, "_q_btnPropertiesClicked");
    });
  }
}

void QtPrintService::ChoosePrinterInDialog(QWidget& print_widget, QComboBox& printers, int index,
                                           int& shown) {
  if (index < 0) return;
  if (index != FilePrinterEntry(printers)) {
    const SchedulerAnswer answer = AskScheduler(true);
    if (answer != SchedulerAnswer::kAnswered) {
      if (answer != SchedulerAnswer::kCancelled) TellSchedulerDownInDialog(answer, printers.itemText(index));
      const int instead =
          answer == SchedulerAnswer::kCancelled ? shown : FilePrinterEntry(printers).value_or(shown);
      {
        const QSignalBlocker quiet(printers);
        printers.setCurrentIndex(instead);
      }
      if (instead == shown) return;
      index = instead;
    }
  }
  shown = index;
  QMetaObject::invokeMethod(&print_widget, "_q_printerChanged", Q_ARG(int, index));
}

void QtPrintService::TellSchedulerDownInDialog(SchedulerAnswer answer, const QString& printer) {
  constexpr int kMsPerSecond = 1000;
  const std::string seconds = std::to_string((answer_ms_ + kMsPerSecond - 1) / kMsPerSecond);
  const bool silent = answer == SchedulerAnswer::kSilent;
  Tell(platform::Resources().LoadString(silent ? win::kIdsPrintDialogSchedulerSilent
                                               : win::kIdsPrintDialogSchedulerAbsent),
       printer.toStdString(), seconds, win::kMbIconExclamation);
}

}  // namespace qthost
