"""Compares what the node exporter served of korvex's metrics for one drive
with smartctl's JSON of the same drive: identity, capacity, temperature,
verdict, power-on time and every ATA attribute, or the NVMe health log.
The NVMe data counters grow with every read, so they lie between
smartctl's reading before korvex's run and the one after it.
usage: scrape_vs_smartctl.py SCRAPE SMARTCTL_BEFORE_JSON SMARTCTL_JSON DEVICE
Prints one line per compared value; exits 1 on the first difference."""
import json
import re
import sys

scrape_path, before_path, smartctl_path, device = sys.argv[1:5]
smart = json.load(open(smartctl_path))
earlier = json.load(open(before_path))
samples = []
for m in re.finditer(r'^(\w+)\{([^}]*)\} (\S+)$', open(scrape_path).read(), re.M):
    labels = dict(re.findall(r'(\w+)="((?:[^"\\]|\\.)*)"', m.group(2)))
    if labels.get('device') == device:
        samples.append((m.group(1), labels, float(m.group(3))))
failures = 0


def sample(name, **labels):
    found = [s for s in samples if s[0] == name and all(s[1].get(k) == v for k, v in labels.items())]
    return found[0] if found else None


def same(what, got, want):
    global failures
    ok = got == want
    print('%s %s: korvex %s, smartctl %s' % ('ok:' if ok else 'FAILED:', what, got, want))
    failures += 0 if ok else 1


def between(what, got, low, high):
    global failures
    ok = got is not None and low <= got <= high
    print('%s %s: korvex %s, smartctl %s before and %s after' % ('ok:' if ok else 'FAILED:', what, got, low, high))
    failures += 0 if ok else 1


def value(name, **labels):
    s = sample(name, **labels)
    return None if s is None else s[2]


same('scrape_ok', value('korvex_scrape_ok'), 1.0)
info = sample('korvex_device_info')
same('model', info and info[1]['model'], smart['model_name'])
same('serial', info and info[1]['serial'], smart['serial_number'])
same('firmware', info and info[1]['firmware'], smart['firmware_version'])
# The device is an NVMe drive's first namespace, smartctl's the controller.
capacity = smart['user_capacity'] if 'user_capacity' in smart else smart['nvme_namespaces'][0]['size']
same('capacity', value('korvex_capacity_bytes'), float(capacity['bytes']))
same('verdict ok', value('korvex_health_ok'), 1.0 if smart['smart_status']['passed'] else 0.0)
table = smart.get('ata_smart_attributes', {}).get('table', [])
if table and not any(row['id'] == 194 for row in table):
    # An ATA drive's temperature is attribute 194 alone; smartctl also takes 190 (airflow).
    same('temperature (no attribute 194)', value('korvex_temperature_celsius'), None)
elif 'temperature' in smart:
    same('temperature', value('korvex_temperature_celsius'), float(smart['temperature']['current']))
same('power-on seconds', value('korvex_power_on_seconds_total'),
     float(smart['power_on_time']['hours'] * 3600))
for row in table:
    ident = str(row['id'])
    for metric, key in (('value', 'value'), ('worst', 'worst'), ('threshold', 'thresh')):
        same('attribute %s %s' % (ident, metric), value('korvex_ata_attribute_' + metric, id=ident),
             float(row[key]))
    same('attribute %s raw' % ident, value('korvex_ata_attribute_raw', id=ident), float(row['raw']['value']))
log = smart.get('nvme_smart_health_information_log')
if log:
    bits = {'available_spare': 1, 'temperature': 2, 'reliability': 4, 'read_only': 8,
            'volatile_backup_failed': 16}
    for name, mask in bits.items():
        same('critical warning %s' % name, value('korvex_nvme_critical_warning', bit=name),
             1.0 if log['critical_warning'] & mask else 0.0)
    same('available spare', value('korvex_nvme_available_spare_ratio'), log['available_spare'] / 100)
    same('spare threshold', value('korvex_nvme_available_spare_threshold_ratio'),
         log['available_spare_threshold'] / 100)
    same('percentage used', value('korvex_nvme_percentage_used_ratio'), log['percentage_used'] / 100)
    was = earlier['nvme_smart_health_information_log']
    for counter in ('read', 'written'):
        key = 'data_units_' + counter
        between('data ' + counter, value('korvex_nvme_data_%s_bytes_total' % counter),
                was[key] * 512000.0, log[key] * 512000.0)
    same('media errors', value('korvex_nvme_media_errors_total'), float(log['media_errors']))
    same('unsafe shutdowns', value('korvex_nvme_unsafe_shutdowns_total'), float(log['unsafe_shutdowns']))
    same('error log entries', value('korvex_nvme_error_log_entries_total'),
         float(log['num_err_log_entries']))
sys.exit(1 if failures else 0)
