#include "jobs/error_scan_json.h"

#include <QJsonArray>

#include "jobs/report_json.h"

namespace kvx {

namespace {

QString StateName(ScanBlockState state) {
  switch (state) {
    case ScanBlockState::kGood: return QStringLiteral("good");
    case ScanBlockState::kDamaged: return QStringLiteral("damaged");
    case ScanBlockState::kPending: break;
  }
  return QStringLiteral("pending");
}

}  // namespace

QJsonObject JsonReport(const ScanResult& result) {
  QJsonArray failed;
  for (uint64_t lba : result.failedReads) failed.append(QJsonObject{{"lba", JsonCount(lba)}});
  QJsonArray blocks;
  for (const ScanBlock& block : result.blocks) {
    blocks.append(QJsonObject{{"lba", JsonCount(block.lba)},
                              {"sectors", JsonCount(block.sectors)},
                              {"state", StateName(block.state)},
                              {"read_us", block.readUs},
                              {"sectors_read", JsonCount(block.sectorsRead)}});
  }
  return QJsonObject{{"quick", result.quick},
                     {"fast", result.fast},
                     {"sector_bytes", JsonCount(result.sectorBytes)},
                     {"blocks_total", result.blocksTotal()},
                     {"blocks_done", result.blocksDone},
                     {"blocks_damaged", result.blocksDamaged},
                     {"damaged_share", result.damagedShare()},
                     {"bytes_read", JsonCount(result.bytesRead)},
                     {"elapsed_us", QJsonValue(static_cast<qint64>(result.elapsedUs))},
                     {"position", JsonCount(result.position)},
                     {"failed_reads", failed},
                     {"blocks", blocks}};
}

}  // namespace kvx
