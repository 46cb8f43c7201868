#include "harvest/worker.h"

#include <exception>
#include <optional>
#include <system_error>

#include "common/encoding.h"
#include "common/text.h"
#include "harvest/listing_scan.h"
#include "harvest/status_line.h"

namespace korvel {

std::string CategoryLabel(const CategoryNode& node) {
  if (node.level == 1) return Trim(node.parent_text) + " > " + Trim(node.text);
  return Trim(node.text);
}

TMyThread::TMyThread(RunHost& host, RunInputs inputs, bool create_suspended)
    : host_(host), inputs_(std::move(inputs)) {
  if (!create_suspended) Start();
}

TMyThread::~TMyThread() {
  if (thread_.joinable()) {
    if (thread_.get_id() == std::this_thread::get_id()) {
      thread_.detach();
    } else {
      thread_.join();
    }
  }
}

void TMyThread::Start() {
  thread_ = std::thread(&TMyThread::ThreadMain, this);
  if (FreeOnTerminate) thread_.detach();
}

void TMyThread::WaitFor() {
  if (thread_.joinable()) thread_.join();
}

void TMyThread::ThreadMain() {
  Execute();
  if (FreeOnTerminate) delete this;
}

void TMyThread::Execute() {
  running_ = true;
  report_ = RunReport{};
  ctx_.found_marker = 0;
  try {
    RunHarvest();
  } catch (const std::exception& e) {
    report_.run_error = e.what();
  } catch (...) {
    report_.run_error = "unknown error";
  }
  // The closing steps run whatever happened above.
  if (csv_file_.IsOpen()) {
    if (auto err = csv_file_.Close(); err && !report_.file_error) report_.file_error = *err;
  }
  std::error_code ec;
  std::filesystem::remove(inputs_.page_file, ec);
  report_.found_marker = ctx_.found_marker;
  report_.failed_pages = ctx_.failed_downloads;
  report_.failed_addresses = ctx_.failed_addresses;
  report_.rows_written = ctx_.rows_written;
  report_.requests = ctx_.requests;
  report_.stopped = terminated_;
  running_ = false;
  Synchronize([this] { host_.NotifyRunEnd(report_); });
}

void TMyThread::RunHarvest() {
  // 1. Lists.
  std::vector<std::string> categories;
  std::vector<std::string> pieces;
  work_list_.clear();

  // A UTF-8 file keeps what cp932 cannot hold; the scans still see cp932.
  std::optional<LosslessConversionScope> lossless;
  if (inputs_.options.encoding == CsvEncoding::Utf8) lossless.emplace();

  // 2. The result file and its header.
  if (auto err = csv_file_.Open(inputs_.csv_path, inputs_.options.encoding)) {
    report_.file_error = *err;
    return;  // nothing is written to a file that did not open
  }
  ctx_ = RunContext{};
  ctx_.result_file = &csv_file_;
  ctx_.stop = &terminated_;
  ctx_.page_file = inputs_.page_file;
  ctx_.site_root = inputs_.site_root;
  ctx_.pause_ms = inputs_.pause_ms;
  ctx_.options = inputs_.options;
  ctx_.show_listing_status = [this] {
    const std::string line = FormatListingStatus(ctx_.status_text, ctx_.entries_done, ctx_.listing_count,
                                                 ctx_.count_is_approximate);
    Synchronize([&] { host_.ShowListingStatus(line); });
  };

  // 3. The work list, built on the host's thread.
  Synchronize([this] { work_list_ = host_.BuildWorkList(); });

  // 4. The selected categories.
  SplitText(inputs_.selected_categories, ",", categories);

  // 5.-7. Every pair: municipalities outside, categories inside.
  if (!categories.empty()) {
    const int progress_max = static_cast<int>(categories.size() * work_list_.size());
    Synchronize([&] { host_.ResetProgress(progress_max); });
    for (const std::string& entry : work_list_) {
      pieces.clear();
      SplitText(entry, ",", pieces);
      if (pieces.size() == 2) {
        const std::string& city_id = pieces[0];
        const std::string& area_label = pieces[1];
        for (const std::string& category : categories) {
          const int index = ReadWholeNumber(category);
          const bool is_number = index != 0 || Trim(category) == "0";
          // An index outside the tree is passed over like a non-number.
          if (is_number && index != -1 && index >= 0 && index < static_cast<int>(inputs_.tree.size())) {
            const CategoryNode& node = inputs_.tree[index];
            ctx_.status_text = area_label + " - " + CategoryLabel(node);
            Synchronize([this] { host_.StepProgress(); });
            HarvestListing(ctx_, city_id, Trim(node.code));
          }
          if (ctx_.StopRequested()) break;
        }
      }
      if (ctx_.StopRequested()) break;
    }
  }

  // 8. Close the file.
  if (ctx_.write_failed) report_.file_error = ctx_.write_error;
  if (auto err = csv_file_.Close(); err && !report_.file_error) report_.file_error = *err;
}

}  // namespace korvel
