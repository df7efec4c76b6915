// Scaffold: replaced by the article reader.
export interface ArticleReaderProps {
  uuid: string;
  onBackToNews: () => void;
  onOpenArticle: (uuid: string) => void;
}
export function ArticleReader(_props: ArticleReaderProps) {
  return null;
}
