#!/usr/bin/perl
# initramfs.pl < MANIFEST > archive.cpio
# Writes a newc cpio archive (what the kernel unpacks as its initramfs) from
# a manifest, reading file contents straight from the host paths it names,
# so nothing has to be staged in a directory tree and no root or mknod is
# needed. Manifest lines, fields separated by tabs:
#   dir   GUESTPATH  MODE
#   file  GUESTPATH  MODE|-  HOSTPATH    (- keeps the host file's permissions)
#   link  GUESTPATH  TARGET
#   node  GUESTPATH  MODE  c|b  MAJOR  MINOR
# Missing parent directories are added (0755); a path given twice keeps its
# first entry. Everything is owned by root with mtime 0. The kernel skips
# zero bytes between archives, so archives can be concatenated; a later
# archive's entry replaces an earlier one of the same path.
use strict;
use warnings;
use Fcntl qw(:mode);

binmode STDOUT;
my $written = 0;
my $inode = 1000;
my %seen;

sub put {
    print STDOUT $_[0] or die "initramfs.pl: write failed: $!\n";
    $written += length $_[0];
}

sub align4 {
    my $pad = (4 - $written % 4) % 4;
    put("\0" x $pad) if $pad;
}

sub record {
    my ($name, $mode, $data, $rmajor, $rminor) = @_;
    put(sprintf('070701' . ('%08X' x 13),
        $inode++, $mode, 0, 0, S_ISDIR($mode) ? 2 : 1, 0, length $data,
        0, 0, $rmajor, $rminor, length($name) + 1, 0));
    put("$name\0");
    align4();
    if (length $data) {
        put($data);
        align4();
    }
}

sub parents {
    my @parts = split m{/}, $_[0];
    pop @parts;
    my $dir = '';
    for my $part (@parts) {
        $dir = $dir eq '' ? $part : "$dir/$part";
        next if $seen{$dir}++;
        record($dir, S_IFDIR | 0755, '', 0, 0);
    }
}

while (my $line = <STDIN>) {
    chomp $line;
    next if $line eq '' || $line =~ /^#/;
    my ($type, $path, @rest) = split /\t/, $line;
    die "initramfs.pl: bad manifest line: $line\n" unless defined $path && $path =~ m{^/.};
    $path =~ s{^/+}{};
    $path =~ s{/+$}{};
    next if $seen{$path};
    parents($path);
    $seen{$path} = 1;
    if ($type eq 'dir') {
        record($path, S_IFDIR | oct($rest[0]), '', 0, 0);
    } elsif ($type eq 'file') {
        my ($mode, $host) = @rest;
        die "initramfs.pl: no host path for /$path\n" unless defined $host;
        open(my $in, '<:raw', $host) or die "initramfs.pl: $host: $!\n";
        my @st = stat $in;
        local $/;
        my $data = <$in> // '';
        close $in;
        my $perm = $mode eq '-' ? ($st[2] & 07777) : oct($mode);
        record($path, S_IFREG | $perm, $data, 0, 0);
    } elsif ($type eq 'link') {
        record($path, S_IFLNK | 0777, $rest[0], 0, 0);
    } elsif ($type eq 'node') {
        my ($mode, $kind, $major, $minor) = @rest;
        die "initramfs.pl: bad node line: $line\n" unless defined $minor && $kind =~ /^[cb]$/;
        record($path, ($kind eq 'c' ? S_IFCHR : S_IFBLK) | oct($mode), '', $major, $minor);
    } else {
        die "initramfs.pl: unknown entry type '$type'\n";
    }
}
record('TRAILER!!!', 0, '', 0, 0);
