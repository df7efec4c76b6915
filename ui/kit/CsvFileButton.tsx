import { useRef } from 'preact/hooks';
import './CsvFileButton.css';

export interface CsvFileButtonProps {
  label: string;
  /** The chosen file's text, read in the interface; nothing is written. */
  onText: (text: string) => void;
}

/** A file's text, decoded as UTF-8. */
function readText(file: Blob): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(String(reader.result));
    reader.onerror = () => reject(reader.error ?? new Error('The file could not be read'));
    reader.readAsText(file, 'utf-8');
  });
}

/** A button that opens the file chooser for a CSV file. */
export function CsvFileButton({ label, onText }: CsvFileButtonProps) {
  const input = useRef<HTMLInputElement>(null);
  const chosen = async () => {
    const file = input.current?.files?.[0];
    if (!file) return;
    const text = await readText(file);
    // The same file can be chosen again after a cancel.
    if (input.current) input.current.value = '';
    onText(text);
  };
  return (
    <>
      <button type="button" class="panel-action-button caps quiet-button" onClick={() => input.current?.click()}>
        {label}
      </button>
      <input
        ref={input}
        class="csv-file-input"
        type="file"
        accept=".csv,text/csv"
        aria-label={`${label} file`}
        tabIndex={-1}
        onChange={() => void chosen()}
      />
    </>
  );
}
